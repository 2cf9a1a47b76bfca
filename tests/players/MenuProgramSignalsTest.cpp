// However the handheld player ends, the menu program that takes its place
// starts as a program started from a shell does: no signal blocked, none
// ignored, none caught, so that Ctrl-C and SIGTERM reach it. The menu
// program here is a stand-in that copies its own /proc status, whose lines
// SigBlk, SigIgn and SigCgt give those three sets as the system keeps them;
// a program started afresh has each of them empty. The ends: a game that
// cannot be opened, --help, a game that ends itself, a quit by SIGTERM and
// by SIGHUP while it plays, and the last resort's end of a player held by
// an X server that stopped answering, which starts the menu program from
// the quit watchdog's thread (skipped without Xvfb).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kSaysItRuns;

const char kStatusFile[] = "menu-status";
// A program started with no signal blocked, ignored or caught.
const char kAfreshSignals[] =
    "SigBlk:\t0000000000000000\n"
    "SigIgn:\t0000000000000000\n"
    "SigCgt:\t0000000000000000\n";

class MenuProgramSignals : public players::GameFolderTest {
 protected:
  MenuProgramSignals() : GameFolderTest("menu-signals") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    // exec: the status is that of the program the player started, not of a
    // shell's child; cat catches no signal of its own.
    menu_ = WriteShellScript("menu.sh", std::string("exec cat /proc/self/status > ") + kStatusFile + "\n");
    ASSERT_FALSE(menu_.empty());
    ASSERT_TRUE(WriteGame("plays.dat", kSaysItRuns));
  }
  bool WriteGame(const std::string& name, const std::string& script) const {
    fixture::GameFileWriter writer;
    writer.Game(e2e::BoxRunningOnCreate(script));
    return writer.WriteTo(PathOf(name));
  }
  // The handheld in the game's folder with the arguments and the menu
  // stand-in, quit by the signal once the game's script runs (none: 0).
  ChildRun HandheldRun(const std::vector<std::string>& arguments, int quitSignal) const {
    const players::Program handheld = players::kPrograms[0];
    ChildRun run = players::QuitOnceRunning(handheld, "", directory_, 300, 60);
    run.argv = {handheld.path};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.env.push_back({"TVK_DEVICE_MENU", menu_});
    if (quitSignal) {
      run.quitSignal = quitSignal;
    } else {
      run.quitFile.clear();
    }
    return run;
  }
  // The menu program ran (its exit code is the player's) with the signals
  // of a program started afresh.
  void ExpectMenuStartedAfresh(const ChildOutcome& outcome) const {
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
    fixture::Bytes status = fixture::LoadFile(PathOf(kStatusFile));
    const std::string text(status.begin(), status.end());
    std::string signals;
    for (const char* set : {"SigBlk:", "SigIgn:", "SigCgt:"}) signals += players::LineStartingWith(text, set) + "\n";
    EXPECT_EQ(signals, kAfreshSignals);
  }

  std::string menu_;
};

TEST_F(MenuProgramSignals, TheMenuProgramStartsWithNoSignalBlockedIgnoredOrCaught) {
  ASSERT_TRUE(WriteGame("ends.dat", kSaysItRuns + "ExitGame();"));
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int quitSignal;  // 0: none
  } cases[] = {
      {"a game that cannot be opened", {"./absent.dat"}, 0},
      {"--help", {"--help"}, 0},
      {"a game that ends itself", {"./ends.dat"}, 0},
      {"SIGTERM while the game plays", {"./plays.dat"}, SIGTERM},
      {"SIGHUP while the game plays", {"./plays.dat"}, SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(PathOf(kStatusFile).c_str());
    ExpectMenuStartedAfresh(players::RunChild(HandheldRun(c.arguments, c.quitSignal)));
  }
}

// The server stops between the script's sign and the quit: drawing, the
// event pump and SDL's shut-down all wait for its answer, and the watchdog
// ends the player, from a thread that blocks every signal.
TEST_F(MenuProgramSignals, TheLastResortStartsTheMenuProgramAfreshToo) {
  const std::string xvfb = players::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  int display = -1;
  pid_t server = players::StartXvfb(xvfb, {"-screen", "0", "640x480x24", "-nolisten", "tcp"}, 20, &display);
  ASSERT_GT(server, 0);
  ChildRun run = HandheldRun({"./plays.dat"}, SIGTERM);
  run.env.push_back({"DISPLAY", ":" + std::to_string(display)});
  run.env.push_back({"SDL_VIDEODRIVER", "x11"});
  run.quitDelayMs = 800;
  std::atomic<bool> done(false);
  std::thread stopper([&] {
    while (!done && access(run.quitFile.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(server, SIGSTOP);
  });
  ChildOutcome outcome = display >= 0 ? players::RunChild(run) : ChildOutcome();
  done = true;
  stopper.join();
  kill(server, SIGCONT);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_GE(display, 0) << "Xvfb never said its display";
  ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "never signalled\n" << outcome.err.substr(0, 2000);
  ExpectMenuStartedAfresh(outcome);
}

}  // namespace
