// tvk-headless: plays a game file headless on the virtual clock and writes
// the captured screens as BMP files.
//
//   tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]
//
// INPUT-SCRIPT is a file in the input-script format (tests/harness/
// InputScript.h; "-" for none). Each captured frame N is written as
// DIR/frame-N.bmp (DIR defaults to "."). When the game cannot be opened the
// reason is printed and the exit code is 1. At the end a summary goes to
// standard error: the frames run, the frame at which the game ended or
// stopped running frames (suspended), input events never delivered, and
// captures not written; a requested capture that was not written makes the
// exit code 3.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "foundation/LibraryAllocators.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// A requested capture was not written (the game ended or stopped first, or
// the file could not be written).
constexpr int kCaptureMissing = 3;

void PrintSummary(const harness::RunOptions& options, const harness::RunResult& result,
                  const std::string& missing) {
  std::fprintf(stderr, "tvk-headless: ran %d of %d frames", result.framesRun, options.frames);
  if (result.ended) std::fprintf(stderr, "; the game ended at frame %d", result.framesRun);
  if (result.stalled) {
    std::fprintf(stderr, "; frames stopped after frame %d (the game is suspended)", result.framesRun);
  }
  if (result.undeliveredEvents > 0) {
    std::fprintf(stderr, "; %d input event(s) not delivered", result.undeliveredEvents);
  }
  if (!missing.empty()) std::fprintf(stderr, "; captures not written: %s", missing.c_str());
  std::fprintf(stderr, "\n");
}

int Usage() {
  std::fprintf(stderr, "usage: tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]\n");
  return 2;
}

bool ReadWholeNumber(const char* text, int* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > 10000000) return false;
  *out = int(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  BindLibraryAllocators();
  if (argc < 4) return Usage();
  harness::RunOptions options;
  options.gameFile = argv[1];
  std::string scriptPath = argv[2];
  if (!ReadWholeNumber(argv[3], &options.frames)) return Usage();
  std::string outDirectory = ".";
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    int value = 0;
    if (arg == "--out" && i + 1 < argc) {
      outDirectory = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc && ReadWholeNumber(argv[i + 1], &value)) {
      options.seed = unsigned(value);
      ++i;
    } else if (ReadWholeNumber(argv[i], &value)) {
      options.capture.push_back(value);
    } else {
      return Usage();
    }
  }
  if (scriptPath != "-") {
    std::ifstream file(scriptPath);
    if (!file) {
      std::fprintf(stderr, "tvk-headless: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!harness::ParseInputScript(text.str(), &options.input, &error)) {
      std::fprintf(stderr, "tvk-headless: %s: %s\n", scriptPath.c_str(), error.c_str());
      return 2;
    }
  }
  harness::RunResult result = harness::RunHeadless(options);
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  std::fflush(stdout);
  std::string missing;
  for (int frame : std::set<int>(options.capture.begin(), options.capture.end())) {
    auto entry = result.screens.find(frame);
    std::string path = outDirectory + "/frame-" + std::to_string(frame) + ".bmp";
    bool written = entry != result.screens.end() && entry->second.WriteBmp(path);
    if (entry != result.screens.end() && !written) std::fprintf(stderr, "tvk-headless: cannot write %s\n", path.c_str());
    if (!written) missing += (missing.empty() ? "" : ", ") + std::to_string(frame);
  }
  for (int frame : result.redrawMismatches)
    std::fprintf(stderr, "tvk-headless: frame %d: the redraw differs from a full redraw\n", frame);
  if (!result.opened) return result.exitCode;
  PrintSummary(options, result, missing);
  if (result.exitCode == 0 && !missing.empty()) return kCaptureMissing;
  return result.exitCode;
}
