/*
 * Reads the tvk-headless command line in one pass, before anything runs. The first three words are
 * fixed: the game file, the script path and FRAMES. From the fourth word on, capture frames and
 * the --out and --seed options may come in any order. Every number must be digits only, no smaller
 * than its least value and no larger than kMaxFrames. Each refusal leaves a one-line reason.
 */
#include "tests/harness/tool/HeadlessArguments.h"

#include <cstdlib>

namespace harness {

namespace {

// A whole number from `least` to kMaxFrames, digits only.
bool ReadWholeNumber(const std::string& text, int least, int* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  if (text.size() > 9) return false;  // above the limit, and no overflow below
  long value = std::strtol(text.c_str(), nullptr, 10);
  // "0" as a capture frame fails its least value of 1, and "10000001" fails the upper limit.
  if (value < least || value > kMaxFrames) return false;
  *out = int(value);
  return true;
}

std::string Range(int least) { return "a whole number from " + std::to_string(least) + " to " + std::to_string(kMaxFrames); }

// The options and capture frames after FRAMES.
bool ParseRest(int argc, const char* const* argv, HeadlessArguments* out, std::string* reason) {
  // Starts at 4 because argv[1] to argv[3] are already taken.
  for (int i = 4; i < argc; ++i) {
    std::string argument = argv[i];
    int value = 0;
    if (argument == "--out" || argument == "--seed") {
      if (i + 1 >= argc) {
        *reason = argument + " needs a value";
        return false;
      }
      // The next word is taken as the value as it stands, so "--out --seed" names a folder called
      // "--seed".
      std::string given = argv[++i];
      if (argument == "--out") {
        out->outDirectory = given;
      } else if (ReadWholeNumber(given, 0, &value)) {
        out->options.seed = unsigned(value);
      } else {
        *reason = "--seed must be " + Range(0) + ", not " + given;
        return false;
      }
    } else if (!argument.empty() && argument[0] == '-') {
      *reason = "unknown option " + argument;
      return false;
    } else if (ReadWholeNumber(argument, 1, &value)) {
      // Repeated capture frames are kept here as given.
      out->options.capture.push_back(value);
    } else {
      // Frame 0 is the screen before the first frame, which no run shows.
      *reason = "a capture frame must be " + Range(1) + ", not " + argument;
      return false;
    }
  }
  return true;
}

}  // namespace

const char* HeadlessUsage() {
  return "usage: tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]";
}

bool ParseHeadlessArguments(int argc, const char* const* argv, HeadlessArguments* out, std::string* reason) {
  *out = HeadlessArguments();
  reason->clear();
  // Help is recognised only as the first word; anywhere from the fourth word on it is an unknown
  // option.
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    out->help = true;
    return true;
  }
  if (argc < 4) {
    *reason = "GAME, INPUT-SCRIPT and FRAMES are needed";
    return false;
  }
  out->options.gameFile = argv[1];
  out->scriptPath = argv[2];
  // FRAMES may be 0, a run that plays no frame.
  if (!ReadWholeNumber(argv[3], 0, &out->options.frames)) {
    *reason = "FRAMES must be " + Range(0) + ", not " + argv[3];
    return false;
  }
  return ParseRest(argc, argv, out, reason);
}

}  // namespace harness
