// Games of action tables inheriting along a chain, as the programs that play
// them meet them: a table its own parent through another name of the action
// index, two tables in a cycle through such a name, and a chain as long as
// the game makes it. None ends a program by a signal (they used to overflow
// the stack, a call per link), and a quit during the load of a long chain
// ends the program promptly (the load waited for the whole chain).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixture/ActionChainGame.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;

const std::string kPlaying = "GAME: playing ";

// The run with its main thread's stack limited to kib KiB (a shell sets the
// limit, then becomes the program).
ChildRun UnderStackOf(ChildRun run, int kib) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -s " + std::to_string(kib) + " && exec \"$0\" \"$@\""};
  argv.insert(argv.end(), run.argv.begin(), run.argv.end());
  run.argv = argv;
  return run;
}

std::string Written(const fixture::GameFileWriter& writer, const std::string& tag) {
  fixture::GameFileWriter game = writer;
  std::string path = fixture::TemporaryPath(tag);
  EXPECT_TRUE(game.WriteTo(path));
  return path;
}

// The cycles end every program at once, whatever the stack; the chain is
// long for a stack of 256 KiB when each link costs a call (a few hundred
// bytes a link, more in the sanitizer tree), and the headless tool plays it
// under that stack, its events followed up the chain every frame.
TEST(ActionChainProcess, NoCycleOrChainOfActionTablesEndsAProgramByASignal) {
  constexpr int kChain = 5000;
  constexpr int kStackKib = 256;
  const struct {
    const char* what;
    int length;
    fixture::ChainEnd end;
    bool players;  // the players too (the long chain: the headless tool under a small stack)
  } games[] = {{"the box its own parent through c0", 1, fixture::ChainEnd::kBackToTheFirst, true},
               {"two tables in a cycle through c0", 2, fixture::ChainEnd::kBackToTheFirst, true},
               {"a chain of 5000 tables", kChain, fixture::ChainEnd::kRoot, false}};
  for (const auto& g : games) {
    SCOPED_TRACE(g.what);
    std::string game = Written(fixture::ActionChainGame(g.length, g.end), "action-chain");
    for (const Program& program : kPrograms) {
      if (!program.headless && !g.players) continue;
      SCOPED_TRACE(program.name);
      ChildRun run = players::PlayingRun(program, game);
      if (program.headless) {
        run.argv = {program.path, game, "-", "5"};
        run = UnderStackOf(run, kStackKib);
      } else {
        run.quitSign = kPlaying;
        run.quitDelayMs = 500;
      }
      ChildOutcome outcome = players::RunChild(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
      if (program.headless) EXPECT_NE(outcome.err.find("ran 5 of 5 frames\n"), std::string::npos) << outcome.err;
    }
    std::remove(game.c_str());
  }
}

// A quit early in the load ends each program long before the headless
// tool, in the same test, loads the whole chain and plays it: the load asks
// the stop poll between the tables it reads. Without the poll a quit waited
// for the rest of the load (a quarter to a third of the whole run, the load
// being most of it); with it, a few hundredths. Both figures are processor
// time, the quit sent once the program has taken a set amount of it since
// it opened the game: a busy machine stretches both alike (on the clock, a
// quit on a loaded machine took over a quarter of a whole run measured while
// the load was lighter).
TEST(ActionChainProcess, AQuitDuringTheLoadOfALongChainEndsTheProgramPromptly) {
#if defined(TVK_UNDER_ASAN)
  constexpr int kChain = 100000;
#else
  constexpr int kChain = 100000;
#endif
  constexpr double kMostOfTheWholeRun = 0.1;
  constexpr double kCpuSecondsIntoTheLoad = 0.2;
  std::string game = Written(fixture::ActionChainGame(kChain, fixture::ChainEnd::kRoot), "long-action-chain");
  ChildRun whole = players::PlayingRun(kPrograms[2], game);
  whole.argv = {TVK_HEADLESS, game, "-", "3"};
  whole.timeoutSeconds = 240;
  ChildOutcome played = players::RunChild(whole);
  ASSERT_EQ(played.exitCode, 0) << played.err.substr(0, 2000);
  ASSERT_NE(played.err.find("ran 3 of 3 frames\n"), std::string::npos) << played.err.substr(0, 2000);
  ASSERT_GT(played.cpuSeconds, 4 * kCpuSecondsIntoTheLoad) << "the chain is too short to quit in its load";
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ChildRun run = players::PlayingRun(program, game);
    run.quitSign = kPlaying;
    run.quitCpuSecondsAfterSign = kCpuSecondsIntoTheLoad;
    run.timeoutSeconds = 240;
    ChildOutcome outcome = players::RunChild(run);
    players::ExpectQuitExit(outcome, players::QuitExitCode(program));
    EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd,
                                          kMostOfTheWholeRun * played.cpuSeconds))
        << "the whole load and play took " << played.cpuSeconds << " s of processor time";
  }
  std::remove(game.c_str());
}

}  // namespace
