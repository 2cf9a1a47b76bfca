// A quit of a game of many actors ends the player at once: neither the
// actors' making nor their freeing keeps it. A game of 80,000 actors makes
// them in its first frames (the region that sees the view loads them), which
// takes seconds, and the quit's shut-down used to free them one by one (2 to
// 3.5 s more); the main loop, or the quit watchdog when the main loop does
// not get to it, now ends the process within about a second of the quit,
// leaving the memory to the process's end. The bound, 5 s, is far from both:
// the quit comes half a second into the making, which went on for 5 to 17 s
// and then freed for 2 to 3.5 s before.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/fixture/ManyActorsGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::QuitExitCode;

constexpr int kActors = 80000;
constexpr double kMostSecondsToEnd = 5;

TEST(LargeGameQuit, AQuitOfAGameOfManyActorsEndsThePlayerAtOnce) {
  const std::string directory = fixture::TemporaryPath("large-game-quit");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const std::string game = directory + "/many.dat";
  ASSERT_TRUE(fixture::ManyActorsGame(kActors, fixture::ActorTree::kFlat).WriteTo(game));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ChildRun run = players::PlayingRun(program, game);
    run.cwd = directory;
    run.quitSign = "info GAME: playing";
    run.quitDelayMs = 500;
    run.timeoutSeconds = 300;
    ChildOutcome outcome = players::RunChild(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, QuitExitCode(program)) << outcome.err.substr(0, 2000);
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the game never played\n" << outcome.err.substr(0, 2000);
    EXPECT_LT(outcome.secondsFromQuitToEnd, kMostSecondsToEnd);
  }
  (void)!system(("rm -rf '" + directory + "'").c_str());
}

}  // namespace
