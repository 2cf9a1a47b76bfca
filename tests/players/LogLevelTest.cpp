// The amount of diagnostics a user asks for in TVK_LOG, as a player reads
// it at start: a value it does not know is said once on standard error,
// naming the values it takes, and warnings and errors are shown as by
// default. The handheld player without its game logs a line of each level
// (the refused game as information, the missing menu directory as a
// warning, the menu program as an error).
#include <gtest/gtest.h>

#include <string>

#include "tests/players/ChildProcess.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::CountOccurrences;
using players::LineStartingWith;

ChildOutcome RunHandheldWithLog(const std::string& level) {
  ChildRun run;
  run.argv = {TVK_PLAYER_HANDHELD, "/nonexistent/absent.dat"};
  run.env = {{"TVK_LOG", level}, {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"}};
  run.timeoutSeconds = 30;
  return players::RunChild(run);
}

TEST(LogLevelTest, AnUnknownValueIsSaidOnceAndWarningsAreShown) {
  for (const char* value : {"loud", "INFO", "4", "warnings"}) {
    SCOPED_TRACE(value);
    ChildOutcome outcome = RunHandheldWithLog(value);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err, "TVK_LOG"), 1u) << outcome.err;
    const std::string start = std::string("warning LOG: TVK_LOG=") + value + " ";
    std::string said = LineStartingWith(outcome.err, start);
    ASSERT_NE(said, "") << outcome.err;
    // The values it takes, named after the one it was given.
    const std::string named = said.substr(start.size());
    for (const char* level : {"error", "warning", "info", "debug"})
      EXPECT_NE(named.find(level), std::string::npos) << level << " not named: " << said;
    EXPECT_NE(LineStartingWith(outcome.err, "warning GAME: cannot enter the menu directory"), "") << outcome.err;
    EXPECT_NE(LineStartingWith(outcome.err, "error GAME: "), "") << outcome.err;
    EXPECT_EQ(LineStartingWith(outcome.err, "info "), "") << outcome.err;
  }
}

// The values it takes say nothing of themselves and show their levels.
TEST(LogLevelTest, AKnownValueIsTakenWithoutAWord) {
  const struct {
    const char* value;
    bool infoShown;
  } cases[] = {{"warning", false}, {"1", false}, {"info", true}, {"2", true}, {"debug", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ChildOutcome outcome = RunHandheldWithLog(c.value);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err, "TVK_LOG"), 0u) << outcome.err;
    EXPECT_NE(LineStartingWith(outcome.err, "warning GAME: cannot enter the menu directory"), "") << outcome.err;
    EXPECT_EQ(LineStartingWith(outcome.err, "info GAME: No game to play") != "", c.infoShown) << outcome.err;
  }
}

}  // namespace
