// SIGHUP (the terminal a program was started from closing) is a quit as
// SIGTERM is, for both players and the headless tool: a script saving a
// large group of variables without end is stopped, the save it was in is
// finished or given up whole (the saved file parses, no temporary file is
// left), the players end with 0 and the handheld starts its menu program,
// the tool says its summary with the signal and ends with 128 + it. SIGTERM
// is the case beside it that shows the test's own expectations.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::kSaysItRuns;

const char kSavedFile[] = "save.dat";
const char kMenuRan[] = "menu-ran";
// Enough that most of a turn is spent in the save.
const uint32_t kSavedLongs = 100000;

fixture::VariableSpec Long(const std::string& name, uint32_t count) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = 0;  // a script long
  spec.count = count;
  spec.size = 4 * (count ? count : 1);
  spec.group = "grp";
  return spec;
}

// The replacement temporaries of the file left in the folder.
size_t TemporariesIn(const std::string& folder, const std::string& file) {
  const std::string prefix = file + ".tvktmp";
  size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found += entry.path().filename().string().compare(0, prefix.size(), prefix) == 0;
  return found;
}

class HangUp : public players::GameFolderTest {
 protected:
  HangUp() : GameFolderTest("hang-up") {}
};

TEST_F(HangUp, SighupIsAQuitThatLeavesASaveWhole) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(
      kSaysItRuns + "while (1) { score++; saveVars(\"" + kSavedFile + "\", \"grp\"); }");
  spec.variables.push_back(Long("score", 0));
  spec.variables.push_back(Long("history", kSavedLongs));
  fixture::GameFileWriter writer;
  writer.Game(spec);
  ASSERT_TRUE(writer.WriteTo(PathOf("saves.dat")));
  const std::string menu = WriteShellScript("menu.sh", std::string("echo ran > ") + kMenuRan + "\n");
  ASSERT_FALSE(menu.empty());
  const struct {
    int signal;
    const char* name;
  } signals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const Program& program : kPrograms) {
    for (const auto& s : signals) {
      SCOPED_TRACE(std::string(program.name) + ", " + s.name);
      std::remove(PathOf(kSavedFile).c_str());
      std::remove(PathOf(kMenuRan).c_str());
      ChildRun run = players::QuitOnceRunning(program, "./saves.dat", directory_, 300, 60);
      run.quitSignal = s.signal;
      run.env.push_back({"TVK_DEVICE_MENU", menu});
      ChildOutcome outcome = players::RunChild(run);
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
      players::ExpectQuitExit(outcome, program.headless ? 128 + s.signal : 0);
      EXPECT_EQ(TemporariesIn(directory_, kSavedFile), 0u);
      fixture::Bytes bytes = fixture::LoadFile(PathOf(kSavedFile));
      std::vector<stVarInfo> records;
      std::string refusal;
      EXPECT_TRUE(ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) << refusal;
      EXPECT_EQ(records.size(), 2u);
      EXPECT_EQ(access(PathOf(kMenuRan).c_str(), F_OK) == 0, std::string(program.name) == "player-handheld");
      if (program.headless) {
        const std::string summary = players::LineStartingWith(outcome.err, "tvk-headless: ran ");
        EXPECT_NE(summary.find(std::string("; interrupted (") + s.name + ") at frame "), std::string::npos)
            << outcome.err.substr(0, 2000);
      }
    }
  }
}

}  // namespace
