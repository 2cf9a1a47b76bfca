// A script that reports a run-time error on every turn of its loop: the
// reports cost the player no more memory than the same loop without them,
// however many come, and a quit ends an endless one as soon as it ends a
// silent one. For both players and the headless tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::QuitExitCode;

// The two loops, each with a twin that does the same work without a
// report: a division by zero, and a write past a 4-byte array.
struct Loop {
  const char* what;
  const char* reporting;  // the statement of each turn
  const char* silent;
};
const Loop kLoops[] = {
    {"a division by zero", "i = 1 / z;", "i = 1 / (z + 1);"},
    {"an access beyond the array", "memset(b, 1, 100);", "memset(b, 1, 4);"},
};

std::string LoopScript(const std::string& turn, const std::string& loop) {
  return "int z = 0; int i = 0; int k = 0; char b[4];\n" + loop + " " + turn + "\n";
}

// Reports past this many would take a player tens of megabytes if each were
// kept (25 and 20 bytes of text a report, then the copies a report of the
// run makes).
const int kReports = 1000000;
// What two runs of the same game may differ by in their peak; far less than
// the text of the reports.
const long kSlackKb = 12 << 10;
// A player that keeps growing is stopped here rather than take the machine.
const long kCapKb = 200 << 10;
// The quit of an endless reporting script against that of a silent one, in
// processor time: the two do the same work but for the reports, so a busy
// machine or the sanitizer tree stretches both alike. Before, the reports'
// text grew with the run, and the quit after 3 s of processor time of it
// took 0.44 to 1.6 s of processor time, 10 to 40 times the silent loop's
// (0.03 to 0.04 s); now about as much as the silent loop's.
const double kMostTimesASilentQuit = 8;

std::string WriteGame(const std::string& name, const std::string& createScript) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(createScript);
  fixture::GameFileWriter writer;
  writer.Game(spec);
  std::string path = fixture::TemporaryPath(name);
  return writer.WriteTo(path) ? path : std::string();
}

ChildRun RunOf(const Program& program, const std::string& game) {
  ChildRun run = players::PlayingRun(program, game);
  run.residentCapKb = kCapKb;
  run.timeoutSeconds = 120;
  return run;
}

TEST(EndlessScriptMessages, AMillionReportsCostNoMoreMemoryThanTheSameLoopWithout) {
  const std::string loop = "for (k = 0; k < " + std::to_string(kReports) + "; k++)";
  for (const Loop& l : kLoops) {
    const std::string silent = WriteGame("messages-silent.dat", LoopScript(l.silent, loop) + "ExitGame();");
    const std::string reporting = WriteGame("messages-reporting.dat", LoopScript(l.reporting, loop) + "ExitGame();");
    ASSERT_NE(silent, "");
    ASSERT_NE(reporting, "");
    for (const Program& program : kPrograms) {
      SCOPED_TRACE(std::string(program.name) + ", " + l.what);
      ChildOutcome base = players::RunChild(RunOf(program, silent));
      ASSERT_EQ(base.exitCode, 0) << base.err;
      ChildOutcome run = players::RunChild(RunOf(program, reporting));
      EXPECT_FALSE(run.overCap);
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
      EXPECT_LE(run.peakResidentKb, base.peakResidentKb + kSlackKb)
          << "without the reports " << base.peakResidentKb << " kB";
    }
    std::remove(silent.c_str());
    std::remove(reporting.c_str());
  }
}

// One test per loop, each within ctest's time on a busy machine: the
// reporting runs take 3 s of processor time each.
void ExpectTheQuitOfAnEndlessReportingScriptAsOfASilentOne(const Loop& l) {
  const std::string silent = WriteGame("endless-silent.dat", LoopScript(l.silent, "while (1)"));
  const std::string reporting = WriteGame("endless-reporting.dat", LoopScript(l.reporting, "while (1)"));
  ASSERT_NE(silent, "");
  ASSERT_NE(reporting, "");
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(std::string(program.name) + ", " + l.what);
    // The median of three quits of the silent loop, a steadier reference
    // than one. How long the silent loop ran does not change its quit.
    std::vector<double> silentQuits;
    for (int i = 0; i < 3; ++i) {
      ChildRun run = RunOf(program, silent);
      run.quitSign = "GAME: playing ";
      run.quitDelayMs = 500;
      ChildOutcome outcome = players::RunChild(run);
      ASSERT_EQ(outcome.exitCode, QuitExitCode(program)) << outcome.err;
      ASSERT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
      silentQuits.push_back(outcome.cpuSecondsFromQuitToEnd);
    }
    std::sort(silentQuits.begin(), silentQuits.end());
    // The reporting loop reports for 3 s of its processor time before the
    // quit: the same reports on a busy machine as on an idle one.
    ChildRun run = RunOf(program, reporting);
    run.quitSign = "GAME: playing ";
    run.quitCpuSecondsAfterSign = 3;
    ChildOutcome outcome = players::RunChild(run);
    EXPECT_FALSE(outcome.overCap);
    players::ExpectQuitExit(outcome, QuitExitCode(program));
    EXPECT_LT(outcome.peakResidentKb, kCapKb);
    EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
    EXPECT_LT(outcome.cpuSecondsFromQuitToEnd, kMostTimesASilentQuit * silentQuits[1])
        << "in processor time; the silent loop's quit took " << silentQuits[1] << " s of it";
  }
  std::remove(silent.c_str());
  std::remove(reporting.c_str());
}

TEST(EndlessScriptMessages, AQuitEndsAnEndlessReportingScriptAsSoonAsASilentOne) {
  ExpectTheQuitOfAnEndlessReportingScriptAsOfASilentOne(kLoops[0]);
}

TEST(EndlessScriptMessages, AQuitEndsAnEndlessScriptReportingBadAccessesAsSoonAsASilentOne) {
  ExpectTheQuitOfAnEndlessReportingScriptAsOfASilentOne(kLoops[1]);
}

}  // namespace
