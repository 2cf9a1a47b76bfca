// A quit ends a script whose every turn calls a builtin at the largest cost
// a game can give it: a walk over a name of 30,000 clones or over 30,000
// actors in one region, a text or a name of 4 MiB, a file of 1 MiB, a call
// that runs a script of its own. The run stops in order ("Script stopped:
// quit requested"), for both players and the headless tool.
//
// Bounds: before, a loop of CollisionFree over a name of 30,000 spread
// clones held the quit until the last resort ended the process, 1.04 to
// 1.14 s after the signal and with no message (the test of each clone
// walked every actor, and a quit ended only the walk it came in, not the
// next clone's); now each case ends 0.1 to 0.3 s after the signal in the
// release tree. The message tells the two apart on any machine; the time is
// bounded as in tests/players/QuitBounds.h, far from both.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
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

// The clones a case's script makes of "c" before its loop. Making them
// takes 2 s in the release tree; the sanitizer tree's build, ten times
// slower, makes a sixth of them, still thousands of times more work a test
// of spread clones than one call's share of the poll.
#if TVK_UNDER_ASAN
const int kClones = 5000;
#else
const int kClones = 30000;
#endif
// A text of 4 MiB ("a" repeated, ended by a 0).
const int kTextBytes = 4 << 20;
// A file of 1 MiB in the game's folder, of lines of 63 "a"s.
const char kLargeFile[] = "large.txt";
const int kFileBytes = 1 << 20;
// The quit comes this long after the loop says it runs.
const int kQuitDelayMs = 400;

// The script's lead-in: kClones clones of "c", all on c's spot (10, 10,
// 10 x 10) when overlapping, else in rows of 100 ten pixels apart.
std::string MakeClones(bool overlapping) {
  const std::string place = overlapping ? "10, 10" : "10 * (i % 100), 10 * (i / 100)";
  return "for (i = 0; i < " + std::to_string(kClones) + "; i++) CreateActor(\"c\", \"\", \"(none)\", \"(none)\", " +
         place + ", 1);\n";
}

const std::string kMakeText = "text = malloc(" + std::to_string(kTextBytes) + "); memset(text, 'a', " +
                              std::to_string(kTextBytes - 1) + "); text[" + std::to_string(kTextBytes - 1) + "] = 0;\n";

struct Case {
  const char* what;
  std::string setUp;  // run once before the loop
  std::string turn;   // the loop's body
};

// Actors: every builtin that walks a name's clones, the actors of a region
// or the actors at a point, among kClones clones of "c".
std::vector<Case> ActorCases() {
  const std::string overlapping = MakeClones(true);
  const std::string spread = MakeClones(false);
  return {
      {"CollisionFree of a name of all the overlapping clones", overlapping, "n = CollisionFree(\"c\", 10, 10);"},
      {"CollisionFree of a name of all the spread clones", spread, "n = CollisionFree(\"c\", 500, 500);"},
      {"CollisionFree of one actor among all the clones", overlapping, "n = CollisionFree(\"c.0\", 10, 10);"},
      {"getAllActorsInCollision among all the clones", overlapping, "getAllActorsInCollision(\"c.0\", &n);"},
      {"getactor at a point of all the clones", overlapping, "getactor(15, 15);"},
      {"getclone of the last clone", overlapping, "getclone(\"c." + std::to_string(kClones) + "\");"},
      {"ActorCount of all the clones", overlapping, "n = ActorCount(\"c\");"},
      {"VisibilityState of all the clones", overlapping, "VisibilityState(\"c\", n++ % 2);"},
      {"ChangeZDepth of all the clones", overlapping, "ChangeZDepth(\"c\", (n++ % 2) * 0.5);"},
      {"MoveTo of all the clones", spread, "MoveTo(\"c\", n++ % 2, 0, 5, \"\");"},
      {"CreateTimer on all the clones", overlapping, "CreateTimer(\"c\", \"t\", 1000);"},
      {"DestroyActor of all the clones", overlapping, "DestroyActor(\"c\");"},
      {"CreateActor of an actor whose Create Actor script runs", "",
       "CreateActor(\"d\", \"\", \"(none)\", \"(none)\", 200, 200, 1); DestroyActor(\"d\");"},
  };
}

// Texts of 4 MiB, and names of 4 MiB.
std::vector<Case> TextCases() {
  const std::string copy = kMakeText + "copy = malloc(" + std::to_string(kTextBytes) + ");\n";
  return {
      {"strlen of 4 MiB", kMakeText, "n = strlen(text);"},
      {"strcmp of 4 MiB", copy + "strcpy(copy, text);\n", "n = strcmp(text, copy);"},
      {"strcpy of 4 MiB", copy, "strcpy(copy, text);"},
      {"strcat of 4 MiB", copy, "copy[0] = 0; strcat(copy, text);"},
      {"strchr of 4 MiB", kMakeText, "strchr(text, 'b');"},
      {"strcspn of 4 MiB", kMakeText, "n = strcspn(text, \"b\");"},
      {"memcmp of 4 MiB", copy + "strcpy(copy, text);\n", "n = memcmp(text, copy, " + std::to_string(kTextBytes) + ");"},
      {"sprintf of 4 MiB", copy, "sprintf(copy, \"%s\", text);"},
      {"sscanf of 4 MiB", copy, "sscanf(text, \"%s\", copy);"},
      {"getenv of 4 MiB", kMakeText, "getenv(text);"},
      {"ChangeAnimation to a name of 4 MiB", kMakeText, "ChangeAnimation(\"box\", text, FORWARD);"},
      {"getAnimIndex of a name of 4 MiB", kMakeText, "n = getAnimIndex(text);"},
      {"CollisionFree of a name of 4 MiB", kMakeText, "n = CollisionFree(text, 10, 10);"},
  };
}

// A file of 1 MiB.
std::vector<Case> FileCases() {
  const std::string open = std::string("f = fopen(\"") + kLargeFile + "\", \"r\");\nbuffer = malloc(" +
                           std::to_string(kFileBytes + 1) + ");\n";
  const std::string rewind = "fseek(f, 0, 0);";
  return {
      {"fread of 1 MiB", open, rewind + " fread(buffer, 1, " + std::to_string(kFileBytes) + ", f);"},
      {"fgets of 1 MiB", open, rewind + " fgets(buffer, " + std::to_string(kFileBytes + 1) + ", f);"},
      {"fscanf of 1 MiB", open, rewind + " fscanf(f, \"%s\", buffer);"},
      {"fopen of 1 MiB", "", std::string("fclose(fopen(\"") + kLargeFile + "\", \"r\"));"},
      {"loadVars of 1 MiB", "", std::string("loadVars(\"") + kLargeFile + "\", \"\");"},
      {"fwrite of 4 MiB", kMakeText + "out = fopen(\"copy.txt\", \"w\");\n",
       "fseek(out, 0, 0); fwrite(text, 1, " + std::to_string(kTextBytes) + ", out);"},
      {"fputs of 4 MiB", kMakeText + "out = fopen(\"copy.txt\", \"w\");\n", "fseek(out, 0, 0); fputs(text, out);"},
  };
}

// The game: the box, whose create script runs the case, the actor "c" (the
// clones' model) on the screen's top left, and the actor "d", whose Create
// Actor script runs a loop of its own (a script run inside a builtin).
bool WriteGame(const std::string& path, const Case& c) {
  const std::string script =
      "int n = 0; int i; char *text; char *copy; char *buffer; FILE *f; FILE *out;\n" + c.setUp + kSaysItRuns + "while (1) { " + c.turn + " }";
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(script);
  spec.actors.push_back(fixture::SolidCanvasActor("c", 10, 10, 10, 10, 0xFF0000));
  spec.actors.push_back(fixture::SolidCanvasActor("d", 200, 200, 10, 10, 0x0000FF));
  spec.scripts.push_back({"made", "int k; for (k = 0; k < 300000; k++) { }", {}});
  fixture::ActionTable table;
  table.name = "d";
  table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("made").Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(path);
}

// Each program (an index into kPrograms) is a test of its own: a table's
// three programs in one test came near ctest's limit on a busy machine.
class CostlyBuiltinQuit : public players::GameFolderTest, public ::testing::WithParamInterface<int> {
 protected:
  CostlyBuiltinQuit() : GameFolderTest("costly-builtin-quit") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    std::string line(63, 'a');
    line += '\n';
    std::string text;
    while (text.size() < size_t(kFileBytes)) text += line;
    FILE* file = std::fopen(PathOf(kLargeFile).c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
  }

  // The test's program plays each case's game and is quit once its loop
  // runs.
  void ExpectStopsInOrder(const std::vector<Case>& cases) const {
    std::vector<std::string> games;
    for (size_t i = 0; i < cases.size(); ++i) {
      games.push_back(PathOf("costly" + std::to_string(i) + ".dat"));
      ASSERT_TRUE(WriteGame(games.back(), cases[i]));
    }
    const Program& program = kPrograms[GetParam()];
    SCOPED_TRACE(program.name);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      ChildOutcome outcome =
          players::RunChild(players::QuitOnceRunning(program, games[i], directory_, kQuitDelayMs, 60));
      players::ExpectQuitExit(outcome, QuitExitCode(program));
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
      std::printf("%-16s %-52s %.2f s (%.2f s of processor time)\n", program.name, cases[i].what,
                  outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd);
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
      EXPECT_NE(outcome.err.find("Script stopped: quit requested"), std::string::npos)
          << outcome.err.substr(0, 2000);
    }
  }
};

TEST_P(CostlyBuiltinQuit, AQuitStopsALoopOfAnyActorBuiltinInOrder) { ExpectStopsInOrder(ActorCases()); }
TEST_P(CostlyBuiltinQuit, AQuitStopsALoopOfAnyTextBuiltinInOrder) { ExpectStopsInOrder(TextCases()); }
TEST_P(CostlyBuiltinQuit, AQuitStopsALoopOfAnyFileBuiltinInOrder) { ExpectStopsInOrder(FileCases()); }

// The program's name as a test name takes it ("player-handheld": "player_handheld").
std::string ProgramTestName(const ::testing::TestParamInfo<int>& info) {
  std::string name = kPrograms[info.param].name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, CostlyBuiltinQuit,
                         ::testing::Range(0, int(sizeof kPrograms / sizeof kPrograms[0])), ProgramTestName);

}  // namespace
