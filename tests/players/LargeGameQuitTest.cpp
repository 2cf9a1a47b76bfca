// A quit of a game of many actors does not free them one by one: the
// process's end gives their memory back at once. The game makes all of its
// actors before the quit (the region that sees the view loads them in the
// first frame; the last one made says so), so that a quit that freed them
// would have all of them to free.
//
// The figure is CPU time, which a busy machine does not stretch as it
// stretches wall time: the child's CPU time from the quit signal to its end
// (wait4's total less what /proc said just before the signal), against the
// CPU time it took to start and make the actors (all of it before the
// signal), in the same run. Freeing 20,000 actors one by one took 0.18 to
// 0.21 times the making (0.85 to 1 s of CPU time; 3.3 to 5.1 s on a busy
// machine); leaving them to the process's end takes about 0.03 times (the
// frame the quit came in, the media library's shut-down, the process's
// end). In the sanitizer tree the child's leak check is off: its
// scan of the heap at the exit costs in proportion to the heap, which is not
// the player's doing (the other process tests check for leaks at a quit).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "actors/ActionKinds.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ManyActorsGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::QuitExitCode;

// Making them costs more than in proportion to their number, freeing them in
// proportion: a few thousand show the difference, and keep the sanitizer
// tree's run within a minute or two.
#if defined(TVK_UNDER_ASAN)
constexpr int kActors = 10000;
#else
constexpr int kActors = 20000;
#endif
constexpr double kMostOfTheMaking = 0.12;
const char kReadyFile[] = "ready";

// The flat game of many actors whose last actor says, when it is made (the
// last of them: the records are made in order), that every actor was.
bool WriteGame(const std::string& path) {
  fixture::GameSpec spec = fixture::ManyActorsSpec(kActors, fixture::ActorTree::kFlat);
  spec.scripts.push_back({"ready", "fclose(fopen(\"" + std::string(kReadyFile) + "\", \"w\"));", {}});
  fixture::ActionTable table;
  table.name = fixture::ManyActorsName(kActors - 1);
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("ready").Data());
  spec.actions.push_back(table);
  return fixture::MinimalGameOf(spec).WriteTo(path);
}

TEST(LargeGameQuit, AQuitOfAGameOfManyActorsCostsLittleOfItsMaking) {
  const std::string directory = fixture::TemporaryPath("large-game-quit");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const std::string game = directory + "/many.dat";
  ASSERT_TRUE(WriteGame(game));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ChildRun run = players::PlayingRun(program, game);
    if (program.headless) run.argv.back() = "1000000";
    run.cwd = directory;
    run.quitFile = directory + "/" + kReadyFile;
    run.quitDelayMs = 100;
    run.timeoutSeconds = 240;
#if defined(TVK_UNDER_ASAN)
    run.env.push_back({"ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1"});
#endif
    ChildOutcome outcome = players::RunChild(run);
    players::ExpectQuitExit(outcome, QuitExitCode(program));
    ASSERT_GT(outcome.cpuSecondsBeforeQuit, 0) << "never ready\n" << outcome.err.substr(0, 2000);
    const double quit = outcome.cpuSeconds - outcome.cpuSecondsBeforeQuit;
    EXPECT_LT(quit, kMostOfTheMaking * outcome.cpuSecondsBeforeQuit)
        << "the making took " << outcome.cpuSecondsBeforeQuit << " s of CPU time; the quit " << quit << " s, "
        << outcome.secondsFromQuitToEnd << " s of wall time";
  }
  (void)!system(("rm -rf '" + directory + "'").c_str());
}

}  // namespace
