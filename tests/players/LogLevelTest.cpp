// The amount of diagnostics a user asks for in TVK_LOG, as a program reads
// it at start: a value it does not know is said once on standard error,
// naming the values it takes, and warnings and errors are shown as by
// default; every program that reads it says so, also when it logs nothing.
// The handheld player without its game logs a line of each level (the
// refused game as information, the missing menu directory as a warning,
// the menu program as an error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Every program that reads the variable, on a run that logs nothing: the
// word on it is its only line on standard error, and what it prints on
// standard output is left as it is.
TEST(LogLevelTest, EveryProgramSaysAnUnknownValueOnceEvenWhenItLogsNothing) {
  char folder[] = "/tmp/tvk_log_level_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string program = std::string(folder) + "/prints.c";
  FILE* file = std::fopen(program.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("int main(void) { printf(\"said\\n\"); return 4; }\n", file);
  std::fclose(file);
  const struct {
    const char* what;
    std::vector<std::string> argv;
    int exitCode;
    const char* out;  // the start of standard output
  } cases[] = {
      {"handheld player, --help", {TVK_PLAYER_HANDHELD, "--help"}, 0, "usage: "},
      {"desktop player, --help", {TVK_PLAYER_WINDOWS, "--help"}, 0, "usage: "},
      {"headless tool, --help", {TVK_HEADLESS, "--help"}, 0, "usage: tvk-headless "},
      {"script runner, --help", {TVK_SCRIPT_RUNNER, "--help"}, 0, "usage: "},
      {"script runner, a program that prints", {TVK_SCRIPT_RUNNER, program}, 4, "said\n"},
#ifdef TVK_BENCH_BLITTERS
      {"blitter benchmarks, listed", {TVK_BENCH_BLITTERS, "--benchmark_list_tests=true"}, 0, "16_"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildRun run;
    run.argv = c.argv;
    run.env = {{"TVK_LOG", "bogus"}};
    run.timeoutSeconds = 30;
    ChildOutcome outcome = players::RunChild(run);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    EXPECT_EQ(outcome.out.compare(0, std::string(c.out).size(), c.out), 0) << outcome.out;
    const std::string start =
        "warning LOG: TVK_LOG=bogus is not a level; it takes error, warning, info or debug";
    EXPECT_EQ(outcome.err.compare(0, start.size(), start), 0) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err, "\n"), 1u) << outcome.err;
  }
  std::remove(program.c_str());
  rmdir(folder);
}

}  // namespace
