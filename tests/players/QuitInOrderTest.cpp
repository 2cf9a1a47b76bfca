// A quit ends a script that calls short but slow builtins without end (a
// save of a small group, a collision test over thousands of actors, an
// animation change of a text of megabytes, an environment entry) in
// order: the script is stopped with its message, the program ends its own
// way. For both players and the headless tool.
//
// Before, the script looked at the quit only every 1,024 builtin calls,
// whatever each cost: these loops went on until the last resort ended the
// program a second after the quit (no message, buffered output lost). Now
// each looks at it within the poll's 100 ms of its run; the quits took
// 0.1 to 0.2 s.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::kPrograms;
using players::kSaysItRuns;
using players::Program;
using players::QuitExitCode;

// 0.4 s after each loop began.
const int kQuitDelayMs = 400;

fixture::VariableSpec Long(const std::string& name, const std::string& group) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long, not an array of one
  spec.count = 0;
  spec.size = 4;
  spec.group = group;
  return spec;
}

// Clones of "c" on a grid beside the box (none overlaps another, so that
// the frames before the loop cost no more than the load).
#if TVK_UNDER_ASAN
const int kClones = 5000;
#else
const int kClones = 20000;
#endif

fixture::GameSpec BoxAmongClones(const std::string& script) {
  std::vector<fixture::ActorRecordSpec> clones;
  for (int i = 0; i < kClones; ++i)
    clones.push_back(fixture::SolidCanvasActor("c", 60 + (i % 120) * 2, (i / 120) * 2, 1, 1, 0x00FF00, i));
  return e2e::BoxRunningEveryFrame("if (ActorCount(\"c\") < 2) return;\n" + script, clones);
}

// The name ChangeAnimation is given: long enough that the calls cost
// something, short enough that one call stays far within the poll's reach
// (the sanitizers' checks of each text function make a call several times
// slower).
#if TVK_UNDER_ASAN
const int kNameMegabytes = 1;
#else
const int kNameMegabytes = 4;
#endif

// A text of `megabytes` MiB, "T=aaa...", in p.
std::string LargeText(int megabytes) {
  return "int size = " + std::to_string(megabytes) +
         " << 20; char *p = malloc(size + 1); memset(p, 'a', size); p[size] = 0; p[0] = 'T'; p[1] = '=';\n";
}

struct Case {
  const char* what;
  fixture::GameSpec game;
};

std::vector<Case> Cases() {
  fixture::GameSpec saves =
      e2e::BoxRunningOnCreate(kSaysItRuns + "while (1) { score = score + 1; saveVars(\"s.dat\", \"g\"); }");
  saves.variables.push_back(Long("score", "g"));
  return {
      {"saveVars of a small group every turn", saves},
      {"CollisionFree of the box among many actors every turn",
       BoxAmongClones(kSaysItRuns + "while (1) CollisionFree(\"box\", 10, 10);")},
      {"ChangeAnimation of a name of megabytes every turn",
       e2e::BoxRunningOnCreate(LargeText(kNameMegabytes) + kSaysItRuns + "while (1) ChangeAnimation(p, p, 0);")},
      // The C library's setenv alone takes half a second and more of a 16
      // MiB value on a busy machine, longer than any look could be paced:
      // a call that long is no short builtin.
      {"putenv of a 1 MiB text every turn",
       e2e::BoxRunningOnCreate(LargeText(1) + kSaysItRuns + "while (1) putenv(p);")},
  };
}

class QuitInOrder : public players::GameFolderTest {
 protected:
  QuitInOrder() : GameFolderTest("quit-in-order") {}
};

TEST_F(QuitInOrder, AQuitStopsALoopOfShortSlowBuiltinsWithItsMessage) {
  std::vector<Case> cases = Cases();
  std::vector<std::string> games;
  for (size_t i = 0; i < cases.size(); ++i) {
    games.push_back(PathOf("loop" + std::to_string(i) + ".dat"));
    fixture::GameFileWriter writer;
    writer.Game(cases[i].game);
    ASSERT_TRUE(writer.WriteTo(games.back()));
  }
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      players::ChildRun run = players::QuitOnceRunning(program, games[i], directory_, kQuitDelayMs, 120);
      if (program.headless) run.argv.back() = "100000";
      ChildOutcome outcome = players::RunChild(run);
      players::ExpectQuitExit(outcome, QuitExitCode(program));
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
      EXPECT_NE(outcome.err.find("Script stopped: quit requested"), std::string::npos)
          << outcome.err.substr(0, 2000);
      std::printf("[ %s, %s: quit in %.3f s ]\n", program.name, cases[i].what, outcome.secondsFromQuitToEnd);
    }
  }
}

}  // namespace
