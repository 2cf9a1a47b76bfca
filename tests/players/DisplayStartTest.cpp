// The players start on an X display that answers, the first time, even on
// a display no other client holds (an Xvfb server with its default reset,
// which resets whenever its last client leaves) and on a busy machine:
// every start without a game ends with the player's own message, never
// with SDL's "Couldn't open X11 display"; so with X11 chosen by SDL and
// with X11 named, in any case. Skips without Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateXvfb.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::CountOccurrences;

void StopChild(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Processes that keep every core busy while the object lives (twice as
// many as there are cores): the server then takes longer over its reset,
// as on a loaded machine.
class BusyMachine {
 public:
  BusyMachine() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < 2 * (cores > 0 ? cores : 1); ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        // Gone with the test, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (volatile unsigned long spins = 0;; spins = spins + 1) {
        }
      }
      if (pid > 0) loops_.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (pid_t pid : loops_) StopChild(pid);
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::vector<pid_t> loops_;
};

class DisplayStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = players::FindXvfb();
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed: the start on a display is not checked";
    directory_ = fixture::TemporaryPath("display-start");
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    ASSERT_TRUE(players::WriteXlibLeakSuppressions(Suppressions()));
  }
  void TearDown() override {
    if (server_ > 0) StopChild(server_);
    if (directory_.empty()) return;
    std::remove(Suppressions().c_str());
    rmdir(directory_.c_str());
  }
  std::string Suppressions() const { return directory_ + "/leaks.supp"; }

  // A server of its own, with the default reset (no -noreset); it picks a
  // free display number and tells it once it is ready. The number, or -1.
  int StartServer() {
    int display = -1;
    server_ = players::StartXvfb(xvfb_, {"-screen", "0", "320x240x24", "-nolisten", "tcp"}, 30, &display);
    return display;
  }

  std::string xvfb_;
  std::string directory_;
  pid_t server_ = -1;
};

TEST_F(DisplayStartTest, EveryStartOnADisplayThatResetsReachesThePlayersMessage) {
  const int display = StartServer();
  ASSERT_GE(display, 0) << "Xvfb is installed but did not start";
  const struct {
    const char* path;
    bool handheld;
  } players[] = {{TVK_PLAYER_WINDOWS, false}, {TVK_PLAYER_HANDHELD, true}};
  const std::string reason = "No game to play: none of these files opens: ./missing.dat (not found)";
  BusyMachine busy;
  // Every third start names X11 in capitals (SDL takes a driver's name in
  // any case), five for each player; the others leave the choice to SDL, as
  // a user who names none does. A sanitizer-built player takes seconds to
  // start and end on the busy machine: twelve starts there keep every
  // player and driver twice over and stay far inside the test's time.
#ifdef TVK_UNDER_ASAN
  const int starts = 12;
#else
  const int starts = 30;
#endif
  for (int start = 0; start < starts; ++start) {
    const auto& player = players[start % 2];
    const std::string driver = start % 3 == 2 ? "X11" : "";
    SCOPED_TRACE(std::string(player.path) + ", SDL_VIDEODRIVER=" + driver + ", start " +
                 std::to_string(start + 1));
    ChildRun run;
    run.argv = {player.path, "./missing.dat"};
    run.cwd = directory_;
    run.env = {{"DISPLAY", ":" + std::to_string(display)},
               {"SDL_AUDIODRIVER", "dummy"},
               {"TVK_LOG", "warning"},
               {"TVK_DIALOG_PROGRAM", ""},
               {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
               {"LSAN_OPTIONS", "suppressions=" + Suppressions()}};
    if (driver.empty()) {
      run.unset = {"SDL_VIDEODRIVER"};
    } else {
      run.env.push_back({"SDL_VIDEODRIVER", driver});
    }
    ChildOutcome outcome = players::RunChild(run);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
    // The handheld tells it on standard output, the desktop's message box
    // on standard error.
    EXPECT_EQ(CountOccurrences(player.handheld ? outcome.out : outcome.err, reason), 1u)
        << outcome.out << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.out + outcome.err, "Couldn't initialize SDL"), 0u) << outcome.err;
  }
}

}  // namespace
