// A game's own Exit Game ends the game once the script that asked is over:
// a Create Actor script that asks first and then saves a group of 40 MB,
// works on for over a second and saves a second, small group, writes both
// files whole, and the program ends as a game that quits does (exit 0).
// For both players and the headless tool.
//
// Before, the script was stopped at the next look at the quit ("Script
// stopped: quit requested") and neither file was written; and the last
// resort, counting from the game's ask, would have ended the program a
// second later wherever its script was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/SavedVariablesFile.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::kPrograms;
using players::Program;

const uint32_t kLargeLongs = 10 * 1000 * 1000;  // 40 MB
const int32_t kSmallValue = 4711;

fixture::VariableSpec Long(const std::string& name, uint32_t count, const std::string& group) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long
  spec.count = count;
  spec.size = 4 * (count ? count : 1);
  spec.group = group;
  return spec;
}

// The second save comes once the clock's second has turned twice: between
// one and two seconds after the first.
const char kScript[] =
    "stTime now; unsigned long start;\n"
    "ExitGame();\n"
    "saveVars(\"large.dat\", \"large\");\n"
    "now = getTime(); start = now.sec_utc;\n"
    "while (now.sec_utc < start + 2) now = getTime();\n"
    "mark = 4711;\n"
    "saveVars(\"small.dat\", \"small\");\n";

class GameExitLetsScriptEnd : public players::GameFolderTest {
 protected:
  GameExitLetsScriptEnd() : GameFolderTest("game-exit") {}

  std::vector<stVarInfo> Records(const char* file) const {
    fixture::Bytes bytes = fixture::LoadFile(PathOf(file));
    std::vector<stVarInfo> records;
    std::string refusal;
    EXPECT_TRUE(ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) << file << ": " << refusal;
    return records;
  }
};

TEST_F(GameExitLetsScriptEnd, TheScriptThatAskedRunsToItsEndAndSavesBothGroups) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(kScript);
  spec.variables.push_back(Long("history", kLargeLongs, "large"));
  spec.variables.push_back(Long("mark", 0, "small"));
  fixture::GameFileWriter writer;
  writer.Game(spec);
  const std::string game = PathOf("exit.dat");
  ASSERT_TRUE(writer.WriteTo(game));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    std::remove(PathOf("large.dat").c_str());
    std::remove(PathOf("small.dat").c_str());
    players::ChildRun run = players::PlayingRun(program, game);
    run.cwd = directory_;
    run.timeoutSeconds = 120;
    ChildOutcome outcome = players::RunChild(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
    EXPECT_EQ(outcome.err.find("Script stopped"), std::string::npos) << outcome.err.substr(0, 2000);
    if (program.headless) EXPECT_NE(outcome.err.find("the game ended at frame"), std::string::npos) << outcome.err;

    std::vector<stVarInfo> large = Records("large.dat");
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].size, 4u * kLargeLongs);
    std::vector<stVarInfo> small = Records("small.dat");
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(small[0].size, 4u);
    int32_t mark = 0;
    memcpy(&mark, small[0].Value(), 4);
    EXPECT_EQ(mark, kSmallValue);
  }
}

}  // namespace
