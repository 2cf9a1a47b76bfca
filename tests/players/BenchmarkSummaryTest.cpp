// The benchmarks that end with a summary table print rows only for what ran:
// a filtered run or a listing of the benchmarks gets no rows of zeros and no
// empty table.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "ChildProcess.h"

namespace {

#if defined(TVK_BENCH_BLITTERS) && defined(TVK_BENCH_SCRIPT_VS_LUA)

players::ChildOutcome RunBenchmark(const char* program, const std::string& argument) {
  players::ChildRun run;
  run.argv = {program, argument};
  run.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  run.timeoutSeconds = 120;
  return players::RunChild(run);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(BenchmarkSummary, AListingPrintsNoSummaryTable) {
  struct Case {
    const char* program;
    const char* heading;
  } const cases[] = {
      {TVK_BENCH_BLITTERS, "Speed ratios"},
      {TVK_BENCH_SCRIPT_VS_LUA, "script ms"},
  };
  for (const Case& c : cases) {
    players::ChildOutcome outcome = RunBenchmark(c.program, "--benchmark_list_tests");
    ASSERT_EQ(outcome.exitCode, 0) << c.program << "\n" << outcome.err;
    EXPECT_FALSE(Contains(outcome.out, c.heading)) << c.program << "\n" << outcome.out;
  }
}

// One workload of the script comparison runs: its row is the only one.
TEST(BenchmarkSummary, AFilteredScriptComparisonPrintsOnlyTheRowsThatRan) {
  players::ChildOutcome outcome =
      RunBenchmark(TVK_BENCH_SCRIPT_VS_LUA, "--benchmark_filter=^Script/start_one_line/");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "script ms")) << outcome.out;
  EXPECT_EQ(players::LineStartingWith(outcome.out, "start_one_line").empty(), false) << outcome.out;
  for (const char* notRun : {"fib27", "int_loop_1e7", "builtin_call", "compile_5000_lines"})
    EXPECT_TRUE(players::LineStartingWith(outcome.out, notRun).empty()) << notRun << "\n" << outcome.out;
}

// `make tools` ends by naming what it built: each path it names (the
// benchmarks by their pattern) is there in the tree the tests run from.
TEST(BenchmarkSummary, MakeToolsNamesTheToolsItBuilt) {
  players::ChildRun run;
  run.argv = {"/usr/bin/env", "make", "-n", "-s", "-C", TVK_SOURCE_DIR, "tools",
              std::string("BUILD_DIR=") + TVK_BINARY_DIR};
  players::ChildOutcome outcome = players::RunChild(run);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  int named = 0;
  for (const char* tool : {"/tests/harness/tvk-headless", "/tests/runner/tvk-script-runner",
                           "/bench/bench_blitters"}) {
    std::string path = std::string(TVK_BINARY_DIR) + tool;
    std::string shown = std::string(tool) == "/bench/bench_blitters"
                            ? std::string(TVK_BINARY_DIR) + "/bench/bench_*"
                            : path;
    EXPECT_TRUE(Contains(outcome.out, "echo \"  " + shown)) << shown << "\n" << outcome.out;
    EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
    ++named;
  }
  EXPECT_EQ(named, 3);
}

#endif

}  // namespace
