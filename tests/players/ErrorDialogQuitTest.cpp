// A quit while the desktop player shows an error in its dialog window (a
// game that cannot be opened, with a display) closes the dialog, and the
// player ends in order with the error's own exit code, 1, soon after; the
// last resort would end it with 0 and leave the dialog on the screen. The
// dialog program is a stand-in that writes its process number and waits;
// one of them ignores SIGTERM, as a dialog busy elsewhere may.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/fixture/ByteWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;

const char kDialogShown[] = "dialog-pid";
// The player ends within about a second of the quit either way; the dialog,
// once asked to close, within a fraction of one.
constexpr double kMostSecondsToEnd = 10;

// True once the process is gone (its parent, the player, has ended: the
// system reaps it), waiting up to the limit.
bool GoneWithin(pid_t process, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (kill(process, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() - start > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ErrorDialogQuit : public players::GameFolderTest {
 protected:
  ErrorDialogQuit() : GameFolderTest("error-dialog") {}
};

TEST_F(ErrorDialogQuit, AQuitClosesTheDialogAndThePlayerEndsWithTheErrorsCode) {
  const struct {
    const char* what;
    int quitSignal;
    bool ignoresTerm;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGTERM, a dialog that ignores it", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(PathOf(kDialogShown).c_str());
    // exec: the number written is the waiting program's own.
    const std::string dialog = WriteShellScript(
        "dialog.sh", std::string(c.ignoresTerm ? "trap '' TERM\n" : "") + "echo $$ > " + kDialogShown +
                         ".new && mv " + kDialogShown + ".new " + kDialogShown + "\nexec sleep 300 > /dev/null 2>&1\n");
    ASSERT_FALSE(dialog.empty());
    const players::Program desktop = players::kPrograms[1];
    ChildRun run = players::QuitOnceRunning(desktop, "./absent.dat", directory_, 200, 60);
    run.quitFile = PathOf(kDialogShown);
    run.quitSignal = c.quitSignal;
    run.env.push_back({"TVK_DIALOG_PROGRAM", dialog});
    run.env.push_back({"DISPLAY", ":4093"});
    ChildOutcome outcome = players::RunChild(run);
    fixture::Bytes written = fixture::LoadFile(PathOf(kDialogShown));
    const pid_t shown = pid_t(std::atol(std::string(written.begin(), written.end()).c_str()));
    ASSERT_GT(shown, 0) << "the dialog never showed\n" << outcome.err.substr(0, 2000);
    const bool gone = GoneWithin(shown, std::chrono::seconds(5));
    if (!gone) kill(shown, SIGKILL);
    EXPECT_TRUE(gone) << "the dialog outlived the player";
    players::ExpectQuitExit(outcome, 1);
    EXPECT_GE(outcome.secondsFromQuitToEnd, 0);
    EXPECT_LT(outcome.secondsFromQuitToEnd, kMostSecondsToEnd);
    EXPECT_NE(outcome.err.find("[Error] "), std::string::npos) << outcome.err.substr(0, 2000);
  }
}

}  // namespace
