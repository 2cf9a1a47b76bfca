// Writing a fixture game where the end-to-end tests keep their files and
// playing it headless: the steps every game test takes before it reads the
// screens and what the frames recorded.
#ifndef TVK_TESTS_E2E_PLAYWRITTENGAME_H
#define TVK_TESTS_E2E_PLAYWRITTENGAME_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/fixture/GameFileWriter.h"
#include "tests/harness/HeadlessGame.h"

namespace e2e {

// Writes the game as name.game in the test's temporary directory (a failed
// write fails the test); the file's path.
inline std::string WriteGame(fixture::GameFileWriter& game, const std::string& name) {
  std::string path = ::testing::TempDir() + name + ".game";
  EXPECT_TRUE(game.WriteTo(path));
  return path;
}

// The same for a game described by its GameSpec only (no resources of its own).
inline std::string WriteGame(const fixture::GameSpec& spec, const std::string& name) {
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  return WriteGame(game, name);
}

// Plays the game file headless for the frames, keeping the screens of the
// frames in capture, handing the game the input, and calling afterFrame
// (when given) with the context after every frame.
inline harness::RunResult PlayGame(const std::string& path, int frames,
                                   std::vector<int> capture = {},
                                   std::vector<harness::InputEvent> input = {},
                                   void (*afterFrame)(int, void*) = nullptr,
                                   void* context = nullptr) {
  harness::RunOptions options;
  options.gameFile = path;
  options.frames = frames;
  options.capture = std::move(capture);
  options.input = std::move(input);
  options.afterFrame = afterFrame;
  options.context = context;
  return harness::RunHeadless(options);
}

// The run opened the game (else the test stops: call it under
// ASSERT_NO_FATAL_FAILURE) and played all the frames to a normal end, with
// no damage said.
inline void ExpectPlayedThrough(const harness::RunResult& run, int frames) {
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(run.framesRun, frames);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.damage, "");
}

}  // namespace e2e

#endif
