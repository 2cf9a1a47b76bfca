// The X server killed while a player plays on it: the player ends as a quit
// does, with Xlib's message and its exit code 1, in the sanitizer build as
// in the release one: no leak report (the run names no suppressions file),
// and with abort_on_error=1 no abort. Before, the sanitizer build's players
// ended through Xlib's exit with a leak report of what SDL and the X
// extension library held, by SIGABRT under abort_on_error=1, and the
// desktop player's report went nowhere. Skips without Xvfb.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;

using Clock = std::chrono::steady_clock;

// The leak report came in most ends, not all: a few servers each.
constexpr int kLossesEach = 2;

// Xlib's message on a lost connection, in either of its forms (a broken
// pipe or reset connection, or another failure), naming the display.
bool SaysXlibLostTheDisplay(const std::string& err, const std::string& display) {
  const bool broken = err.find("X connection to " + display + " broken") != std::string::npos;
  const bool failed = err.find("fatal IO error") != std::string::npos &&
                      err.find("on X server \"" + display + "\"") != std::string::npos;
  return broken || failed;
}

class X11ServerLoss : public players::GameFolderTest {
 protected:
  X11ServerLoss() : GameFolderTest("x11-server-loss") {}
};

TEST_F(X11ServerLoss, ThePlayerEndsAsAQuitWithXlibsMessageAndCodeOne) {
  const std::string xvfb = players::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  fixture::GameFileWriter writer;
  writer.Game(e2e::BoxRunningOnCreate(players::kSaysItRuns));
  ASSERT_TRUE(writer.WriteTo(PathOf("box.dat")));
  const std::string running = PathOf(players::kRunningFile);
  for (const Program& program : kPrograms) {
    if (program.headless) continue;
    for (int loss = 0; loss < kLossesEach; ++loss) {
      SCOPED_TRACE(std::string(program.name) + ", loss " + std::to_string(loss + 1));
      int display = -1;
      const pid_t server =
          players::StartXvfb(xvfb, {"-screen", "0", "640x480x24", "-nolisten", "tcp"}, 20, &display);
      ASSERT_GT(server, 0);
      if (display < 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        FAIL() << "Xvfb never said its display";
      }
      const std::string displayName = ":" + std::to_string(display);
      ChildRun run = players::PlayingRun(program, "./box.dat");
      run.cwd = directory_;
      run.timeoutSeconds = 60;
      for (auto& variable : run.env)
        if (variable.first == "SDL_VIDEODRIVER") variable.second = "x11";
      run.env.push_back({"DISPLAY", displayName});
      run.env.push_back({"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"});
      run.unset = {"LSAN_OPTIONS"};
      std::remove(running.c_str());
      // The server is killed once the game's script says it plays.
      std::atomic<bool> stop(false);
      Clock::time_point killedAt;
      bool killed = false;
      std::thread killer([&] {
        while (!stop && access(running.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!stop) {
          kill(server, SIGKILL);
          killedAt = Clock::now();
          killed = true;
        }
      });
      ChildOutcome outcome = players::RunChild(run);
      const Clock::time_point endedAt = Clock::now();
      stop = true;
      killer.join();
      if (!killed) kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
      ASSERT_TRUE(killed) << "the game never said it plays\n" << outcome.err.substr(0, 2000);
      players::ExpectQuitExit(outcome, 1);
      EXPECT_LT(std::chrono::duration<double>(endedAt - killedAt).count(), players::kMostQuitSeconds);
      EXPECT_TRUE(SaysXlibLostTheDisplay(outcome.err, displayName)) << outcome.err.substr(0, 4000);
      EXPECT_EQ(outcome.err.find("Sanitizer"), std::string::npos) << outcome.err.substr(0, 4000);
    }
  }
}

}  // namespace
