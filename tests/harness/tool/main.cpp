// tvk-headless: plays a game file headless on the virtual clock and writes
// the captured screens as BMP files.
//
//   tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]
//
// INPUT-SCRIPT is a file in the input-script format (tests/harness/
// InputScript.h; "-" for none). Each captured frame N is written as
// DIR/frame-N.bmp (DIR defaults to "."). The game's output is printed; the
// exit code is the game's.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/LibraryAllocators.h"
#include "tests/harness/HeadlessGame.h"

namespace {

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
  for (const auto& entry : result.screens) {
    std::string path = outDirectory + "/frame-" + std::to_string(entry.first) + ".bmp";
    if (!entry.second.WriteBmp(path)) std::fprintf(stderr, "tvk-headless: cannot write %s\n", path.c_str());
  }
  for (int frame : result.redrawMismatches)
    std::fprintf(stderr, "tvk-headless: frame %d: the redraw differs from a full redraw\n", frame);
  return result.exitCode;
}
