// The command line of tvk-headless, read and checked before anything runs,
// so that a run is never refused after it played:
//
//   tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]
#ifndef TVK_TESTS_HARNESS_TOOL_HEADLESSARGUMENTS_H
#define TVK_TESTS_HARNESS_TOOL_HEADLESSARGUMENTS_H

#include <string>

#include "tests/harness/HeadlessGame.h"

namespace harness {

// The most frames one run may ask for (and the largest capture frame).
constexpr int kMaxFrames = 10000000;

struct HeadlessArguments {
  bool help = false;         // --help or -h first: print the usage, run nothing
  RunOptions options;        // the game file, frames, captures and seed
  std::string scriptPath;    // "-": no input
  std::string outDirectory = ".";
};

// The usage line, without its line end.
const char* HeadlessUsage();

// Reads the command line; false with the reason (one line, no line end)
// when it is not one the tool runs. The input script is not read here.
bool ParseHeadlessArguments(int argc, const char* const* argv, HeadlessArguments* out, std::string* reason);

}  // namespace harness

#endif
