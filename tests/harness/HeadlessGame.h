// Plays a game file headless: the player's own start-up on SDL's dummy video
// and audio drivers, the virtual clock (frames one frame period apart), a
// fixed random seed and an input script; runs a number of frames and hands
// back the captured screens, the exit code and what the game printed.
//
// One run at a time per process (the player's state is process-wide).
#ifndef TVK_TESTS_HARNESS_HEADLESSGAME_H
#define TVK_TESTS_HARNESS_HEADLESSGAME_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/InputScript.h"

namespace harness {

// A screen as 0xRRGGBB pixels, row by row.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // Writes it as a 24-bit BMP; false when the file cannot be written.
  bool WriteBmp(const std::string& path) const;
};

struct RunOptions {
  std::string gameFile;
  std::vector<InputEvent> input;
  int frames = 1;
  // Frames (1 = after the first frame) whose screen is kept.
  std::vector<int> capture;
  unsigned seed = 1;
  // Extra loop steps allowed per frame before the run gives up on frames
  // (a suspended game runs none).
  int maxStepsPerFrame = 200;
  // Called after every frame with the frame number (tests read actors).
  void (*afterFrame)(int frame, void* context) = nullptr;
  void* context = nullptr;
  // The process ends after the run (the tool): the shut-down leaves the
  // game's memory to the process's end (ShutdownPlayerForExit), which a
  // quit of a large game would otherwise wait for. Tests in one process
  // leave it unset, so that every run gives back what it took.
  bool processEndsAfter = false;
};

struct RunResult {
  // false: the game could not be opened (exitCode says why).
  bool opened = false;
  // true when the game ended itself (quit, Esc) before the frames ran.
  bool ended = false;
  // Why the game ended when game data it read while it played turned out
  // damaged, or a game it asked to load could not be opened, as the players
  // end it (exitCode 1); "" otherwise.
  std::string damage;
  // true when that reason is the game to load's (it could not be opened),
  // not damage of the data the game plays.
  bool loadFailed = false;
  // true when frames stopped coming (a suspended game runs none) before
  // the frames ran.
  bool stalled = false;
  int exitCode = 0;
  int framesRun = 0;
  // Input events never handed to the game (their frame was not reached).
  int undeliveredEvents = 0;
  std::string output;                 // what the game printed on stdout
  std::map<int, Screen> screens;      // by frame number
  // Captured frames whose incremental redraw differed from a full redraw
  // of the same tree.
  std::vector<int> redrawMismatches;
  uint32_t gameClockAtEnd = 0;
};

RunResult RunHeadless(const RunOptions& options);

}  // namespace harness

#endif
