// A quit in the middle of a script's single call on a 200 MB name or text
// (or a read of a 200 MB line) ends the headless tool in order, with
// "Script stopped: quit requested", as a quit in a plain loop does: a name
// longer than any that can be is refused at once, a text or a line is worked
// through in slices that stop when asked. Called whole, each of these took
// from 1 to 12 s, and the quit ended the tool by its last resort (after a
// second, without the message).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::kSaysItRuns;

const players::Program kHeadless = {"tvk-headless", TVK_HEADLESS, true};

// The line fgets reads: a link to /dev/zero, a line that never ends.
const char kEndlessLine[] = "zero.txt";
// The quit comes this long after the script says it starts the call: well
// inside each call that went through its whole argument.
const int kQuitDelayMs = 400;

// What every script declares, and room for its 200 MB.
const std::string kDeclarations = "char *text; char *line; FILE *f; int count;\ntvkMaxGameMem = 1 << 30;\n";
// A 200 MB text of one letter, and the call on it, then a loop the quit
// ends when the call is over.
const std::string kLongText =
    kDeclarations + "text = malloc(200 << 20); memset(text, 'n', (200 << 20) - 1); text[(200 << 20) - 1] = 0;\n";

struct Case {
  const char* what;
  std::string script;
};

std::string CallOnText(const std::string& call) { return kLongText + kSaysItRuns + call + "\nwhile (1) score++;"; }

std::vector<Case> Cases() {
  return {
      {"saveVars", CallOnText("saveVars(text, \"grp\");")},
      {"PlaySound", CallOnText("PlaySound(text, 1, 0);")},
      {"getclone", CallOnText("getclone(text);")},
      {"loadVars", CallOnText("loadVars(text, \"grp\");")},
      {"LoadGame", CallOnText("LoadGame(text);")},
      {"putenv", CallOnText("memcpy(text, \"TVK_LONG=\", 9); putenv(text);")},
      {"CollisionFree", CallOnText("CollisionFree(text, 10, 10);")},
      {"ChangeAnimation", CallOnText("ChangeAnimation(text, text, 0);")},
      {"DestroyActor", CallOnText("DestroyActor(text);")},
      {"getAllActorsInCollision", CallOnText("getAllActorsInCollision(text, &count);")},
      {"ActorCount", CallOnText("ActorCount(text);")},
      {"fgets", kDeclarations + "line = malloc(200000000);\nf = fopen(\"" +
                    kEndlessLine + "\", \"r\");\n" + kSaysItRuns +
                    "fgets(line, 200000000, f);\nwhile (1) score++;"},
  };
}

fixture::VariableSpec Long(const std::string& name) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long
  spec.count = 0;
  spec.size = 4;
  spec.group = "grp";
  return spec;
}

bool WriteGame(const std::string& path, const std::string& script) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(script);
  spec.variables.push_back(Long("score"));
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(path);
}

class LongArgumentQuit : public players::GameFolderTest {
 protected:
  LongArgumentQuit() : GameFolderTest("long-argument-quit") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    ASSERT_EQ(symlink("/dev/zero", PathOf(kEndlessLine).c_str()), 0);
  }
};

TEST_F(LongArgumentQuit, AQuitDuringASingleCallOnALongArgumentEndsTheScriptInOrder) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::string game = PathOf(std::string(c.what) + ".dat");
    ASSERT_TRUE(WriteGame(game, c.script));
    std::remove(PathOf(players::kRunningFile).c_str());
    ChildOutcome outcome =
        players::RunChild(players::QuitOnceRunning(kHeadless, game, directory_, kQuitDelayMs, 120));
    players::ExpectQuitExit(outcome, players::QuitExitCode(kHeadless));
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
    EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
    EXPECT_NE(outcome.err.find("Script stopped: quit requested"), std::string::npos) << outcome.err.substr(0, 2000);
  }
}

}  // namespace
