// Playing a game headless with warnings shown and catching what the log
// says on standard error, for the tests that count the lines damaged game
// data makes.
#ifndef TVK_TESTS_E2E_PLAYCATCHINGWARNINGS_H
#define TVK_TESTS_E2E_PLAYCATCHINGWARNINGS_H

#include <gtest/gtest.h>

#include <string>

#include "platform/tvkLog.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace e2e {

struct CaughtRun {
  harness::RunResult run;
  std::string said;  // standard error, from a fresh count of every place to the player's end
};

inline CaughtRun PlayCatchingWarnings(const std::string& path, int frames) {
  tvkLogLevel shown = tvkLogShownLevel();
  tvkLogSetShownLevel(TVK_LOG_WARNING);
  tvkLogSayCounted();  // every place starts afresh
  testing::internal::CaptureStderr();
  CaughtRun caught;
  caught.run = PlayGame(path, frames);
  tvkLogSayCounted();  // what the end of the player says
  caught.said = testing::internal::GetCapturedStderr();
  tvkLogSetShownLevel(shown);
  return caught;
}

inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace e2e

#endif
