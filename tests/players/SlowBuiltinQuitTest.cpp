// A quit ends a script whose every turn calls a slow builtin (a fill of a
// large block, a save of a large group of variables, an output padded to a
// million characters) as soon as it ends a plain endless loop, within the
// poll's 100 ms of the script's run, and so it does a single output padded
// to two billion characters. For both players and the headless tool. The
// saved-variables file stays whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "game/SavedVariablesFile.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::kSaysItRuns;
using players::QuitExitCode;

// The script's output file, a link to /dev/null: the padded texts cost the
// time of writing them, not the disk.
const char kOutputLink[] = "padded.txt";
const char kSavedFile[] = "save.dat";
// Longs in the saved group beside the score (the group a turn saves).
const int kSavedLongs = 100000;

struct Case {
  const char* what;
  std::string script;
};

std::vector<Case> Cases() {
  return {
      {"a 64 MiB memset every turn",
       "char *block = malloc(64 << 20);\n" + kSaysItRuns + "while (1) memset(block, score++, 64 << 20);"},
      {"saveVars of a group of 100000 longs every turn",
       kSaysItRuns + "while (1) { score++; saveVars(\"" + kSavedFile + "\", \"grp\"); }"},
      {"fprintf of a million-character field every turn",
       std::string("FILE *f = fopen(\"") + kOutputLink + "\", \"w\");\n" + kSaysItRuns +
           "while (1) fprintf(f, \"%1000000d\", score++);"},
      {"one fprintf of a field of 2147483647 characters",
       std::string("FILE *f = fopen(\"") + kOutputLink + "\", \"w\");\n" + kSaysItRuns +
           "fprintf(f, \"%2147483647d\", 1); while (1) score++;"},
  };
}
// The quits are bounded as in tests/players/QuitBounds.h. Before, the slow
// loops took from 35 s to minutes of processor time to quit (the builtin
// looked at the quit only every 16384 calls), the single field 12 s; now
// each looks at it within the poll's 100 ms of its run.
const int kQuitDelayMs = 300;

fixture::VariableSpec Long(const std::string& name, uint32_t count) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long
  spec.count = count;
  spec.size = 4 * (count ? count : 1);
  spec.group = "grp";
  return spec;
}

bool WriteGame(const std::string& path, const std::string& script) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(script);
  spec.variables.push_back(Long("score", 0));
  spec.variables.push_back(Long("history", kSavedLongs));
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(path);
}

class SlowBuiltinQuit : public players::GameFolderTest {
 protected:
  SlowBuiltinQuit() : GameFolderTest("slow-builtin-quit") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    ASSERT_EQ(symlink("/dev/null", PathOf(kOutputLink).c_str()), 0);
  }

  ChildOutcome Quit(const Program& program, const std::string& game, int delayMs) const {
    return players::RunChild(players::QuitOnceRunning(program, game, directory_, delayMs, 120));
  }

  // The saved file parses whole, with the two variables of the group and a
  // score the loop counted up.
  void ExpectSavedFileWhole() const {
    fixture::Bytes bytes = fixture::LoadFile(PathOf(kSavedFile));
    std::vector<stVarInfo> records;
    std::string refusal;
    ASSERT_TRUE(ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) << refusal;
    ASSERT_EQ(records.size(), 2u);
    for (const stVarInfo& record : records) {
      if (!(record.name == "score")) {
        EXPECT_EQ(record.size, 4u * kSavedLongs);
        continue;
      }
      int32_t score = 0;
      ASSERT_EQ(record.size, 4u);
      memcpy(&score, record.Value(), 4);
      EXPECT_GE(score, 1);
    }
  }
};

TEST_F(SlowBuiltinQuit, AQuitEndsASlowBuiltinLoopAsSoonAsAPlainOne) {
  std::vector<Case> cases = Cases();
  std::vector<std::string> games;
  for (size_t i = 0; i < cases.size(); ++i) {
    games.push_back(PathOf("slow" + std::to_string(i) + ".dat"));
    ASSERT_TRUE(WriteGame(games.back(), cases[i].script));
  }
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      std::remove(PathOf(kSavedFile).c_str());
      ChildOutcome outcome = Quit(program, games[i], kQuitDelayMs);
      players::ExpectQuitExit(outcome, QuitExitCode(program));
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
      EXPECT_NE(outcome.err.find("Script stopped: quit requested"), std::string::npos)
          << outcome.err.substr(0, 2000);
      if (cases[i].script.find("saveVars") != std::string::npos) ExpectSavedFileWhole();
    }
  }
}

}  // namespace
