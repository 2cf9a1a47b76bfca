// A quit ends a game whose script or frame works over thousands of actors:
// a script calling getAllActorsInCollision, or an action on a name of many
// clones, every turn among overlapping clones; a frame of collision events
// among hundreds of overlapping clones, each event running a script. And a
// script that opens a FIFO in the game's folder (fopen, loadVars) does not
// wait for another program to open its other end. For both players and the
// headless tool.
//
// Bounds: before, the getAllActorsInCollision loop took 15.9 s to quit and
// the collision events 12.7 s (the builtins were counted by turns only; the
// frame's events never looked at the quit) and the FIFO held the player for
// ever; now each quit takes 0.1 to 1.5 s (on a busy machine). A quit must
// take less than 5 s. The action on a name and CollisionFree at these sizes
// quit in 0.1 to 0.2 s before too: they guard the walks' stop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::kSaysItRuns;
using players::QuitExitCode;

const char kFifo[] = "pipe";
const double kMostQuitSeconds = 5;

fixture::VariableSpec Long(const std::string& name) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long, not an array of one
  spec.count = 0;
  spec.size = 4;
  return spec;
}

// count clones of "c" on one spot, and the box whose every-frame script is
// the text (it runs from the frame the clones are loaded in).
fixture::GameSpec ClonesAndBox(int count, const std::string& script) {
  std::vector<fixture::ActorRecordSpec> clones;
  for (int i = 0; i < count; ++i) clones.push_back(fixture::SolidCanvasActor("c", 100, 100, 10, 10, 0x00FF00, i));
  fixture::GameSpec spec = e2e::BoxRunningEveryFrame(script, clones);
  spec.variables.push_back(Long("score"));
  return spec;
}

// The script loops once the clones are there (ActorCount sees them).
std::string LoopOverClones(const std::string& body) {
  return "if (ActorCount(\"c\") < 2) return;\n" + kSaysItRuns + "while (1) { " + body + " score++; }";
}

// Collision events among the clones: c's Collision record for "c" runs a
// script that counts, and says once that the events run.
fixture::GameSpec CollidingClones(int count) {
  fixture::GameSpec spec = ClonesAndBox(count, "score = score;");
  spec.variables.push_back(Long("said"));
  spec.scripts.push_back({"hit", "score++;\nif (!said) { said = 1; " + kSaysItRuns + "}", {}});
  fixture::ActionTable table;
  table.name = "c";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision).Collision("c", 0, false).ScriptName("hit").Data());
  spec.actions.push_back(table);
  return spec;
}

struct Case {
  const char* what;
  fixture::GameSpec game;
};

// Overlapping clones make every frame's collision step cost the square of
// their number: loading 20,000 took 35 s a program in the release tree. Half
// as many keep the walk's cost far above the poll's reach, and the sanitizer
// tree's build, ten times slower, plays a quarter of those.
#if TVK_UNDER_ASAN
const int kManyClones = 2500;
#else
const int kManyClones = 10000;
#endif

std::vector<Case> Cases() {
  return {
      {"getAllActorsInCollision among many overlapping clones every turn",
       ClonesAndBox(kManyClones, LoopOverClones("int n; getAllActorsInCollision(\"c.0\", &n);"))},
      {"an action on a name of 3000 clones every turn",
       ClonesAndBox(3000, LoopOverClones("VisibilityState(\"c\", ENABLE);"))},
      {"CollisionFree of a name of 3000 clones every turn",
       ClonesAndBox(3000, LoopOverClones("CollisionFree(\"c\", 100, 100);"))},
      {"collision events among 800 overlapping clones", CollidingClones(800)},
      {"fopen of a FIFO", ClonesAndBox(2, std::string("FILE *f = fopen(\"") + kFifo + "\", \"r\");\n" +
                                              LoopOverClones(""))},
      {"loadVars of a FIFO",
       ClonesAndBox(2, std::string("loadVars(\"") + kFifo + "\", \"\");\n" + LoopOverClones(""))},
  };
}

class GameBuiltinQuit : public players::GameFolderTest {
 protected:
  GameBuiltinQuit() : GameFolderTest("game-builtin-quit") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    ASSERT_EQ(mkfifo(PathOf(kFifo).c_str(), 0600), 0);
  }
};

TEST_F(GameBuiltinQuit, AQuitEndsWorkOverManyActorsAndAFifoHoldsNothing) {
  std::vector<Case> cases = Cases();
  std::vector<std::string> games;
  for (size_t i = 0; i < cases.size(); ++i) {
    games.push_back(PathOf("game" + std::to_string(i) + ".dat"));
    fixture::GameFileWriter writer;
    writer.Game(cases[i].game);
    ASSERT_TRUE(writer.WriteTo(games.back()));
  }
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      ChildRun run = players::QuitOnceRunning(program, games[i], directory_, 500, 60);
      if (program.headless) run.argv.back() = "100000";
      ChildOutcome outcome = players::RunChild(run);
      players::ExpectQuitExit(outcome, QuitExitCode(program));
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the game never said it runs\n" << outcome.err.substr(0, 2000);
      EXPECT_LT(outcome.secondsFromQuitToEnd, kMostQuitSeconds);
    }
  }
}

}  // namespace
