// A stream whose reader has gone ends no program: what is written to it is
// lost, as what a full pipe does not take is, and the program goes on as it
// would have (`player-handheld --help | true`). Each program, its usage line
// or the message of a game that cannot be opened written to a pipe whose
// reader closed before it started; and each program playing a game that
// has it say something on standard error after the reader went, then quit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/BoxRunningOnCreate.h"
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

const char kMenuRan[] = "menu-ran";

class ClosedStream : public players::GameFolderTest {
 protected:
  ClosedStream() : GameFolderTest("closed-stream") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    menu_ = WriteShellScript("menu.sh", std::string("echo ran > ") + kMenuRan + "\n");
    ASSERT_FALSE(menu_.empty());
  }
  // The program in the game's folder, the handheld with the menu stand-in.
  ChildRun Run(const Program& program, const std::vector<std::string>& arguments) const {
    ChildRun run = players::PlayingRun(program, "");
    run.argv = {program.path};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.env.push_back({"TVK_DEVICE_MENU", menu_});
    run.cwd = directory_;
    return run;
  }
  bool MenuRan() const { return access(PathOf(kMenuRan).c_str(), F_OK) == 0; }

  std::string menu_;
};

TEST_F(ClosedStream, WhatIsSaidToAStreamWithoutAReaderIsLostAndTheProgramEndsAsItWould) {
  for (const Program& program : kPrograms) {
    const bool handheld = std::string(program.name) == "player-handheld";
    // The tool and the desktop say a game cannot be opened on standard
    // error, the handheld on standard output.
    const int messageStream = handheld ? 1 : 2;
    const struct {
      const char* what;
      std::vector<std::string> arguments;
      int stream;
      int exitCode;
    } cases[] = {
        {"--help", {"--help"}, 1, 0},
        {"a game that cannot be opened",
         program.headless ? std::vector<std::string>{"./absent.dat", "-", "10"} : std::vector<std::string>{"./absent.dat"},
         messageStream, 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(program.name) + ", " + c.what);
      std::remove(PathOf(kMenuRan).c_str());
      ChildRun run = Run(program, c.arguments);
      run.unreadStream = c.stream;
      ChildOutcome outcome = players::RunChild(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      // The menu program takes the handheld's place: its exit code is the
      // stand-in's.
      EXPECT_EQ(outcome.exitCode, handheld ? 0 : c.exitCode) << outcome.out << outcome.err.substr(0, 2000);
      EXPECT_EQ(MenuRan(), handheld);
    }
  }
}

// Once the test has closed its end of standard error, the script has a
// builtin refuse what it is given, which the log says on standard error,
// and notes that it went on.
TEST_F(ClosedStream, AProgramWhoseStandardErrorReaderWentPlaysOnAndQuits) {
  fixture::GameFileWriter writer;
  writer.Game(e2e::BoxRunningOnCreate("int k = 0;\nFILE *gone;\n" + kSaysItRuns +
                                      "while (!(gone = fopen(\"reader-gone\", \"r\"))) k++;\n"
                                      "fclose(gone);\n"
                                      "fopen(\"refused\", 0);\n"
                                      "fclose(fopen(\"went-on\", \"w\"));\n"
                                      "while (1) k++;"));
  ASSERT_TRUE(writer.WriteTo(PathOf("writes.dat")));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    std::remove(PathOf(kMenuRan).c_str());
    std::remove(PathOf("went-on").c_str());
    ChildRun run = players::QuitOnceRunning(program, "./writes.dat", directory_, 1000, 60);
    run.env.push_back({"TVK_DEVICE_MENU", menu_});
    run.unreadStream = 2;
    run.readerGoesAtSign = true;
    run.readerGoneFile = PathOf("reader-gone");
    ChildOutcome outcome = players::RunChild(run);
    players::ExpectQuitExit(outcome, players::QuitExitCode(program));
    EXPECT_GE(outcome.secondsFromQuitToEnd, 0);
    EXPECT_EQ(access(PathOf("went-on").c_str(), F_OK), 0);
    EXPECT_EQ(MenuRan(), std::string(program.name) == "player-handheld");
  }
}

}  // namespace
