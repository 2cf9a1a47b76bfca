// A quit of a player on a display ends it cleanly in the sanitizer build:
// exit code 0 and no leak report, with no suppression named by the run
// (the build carries the one for what Xlib keeps to the end), and the leak
// check at the exit is not cut short by the quit's last resort, whose end
// raced it (exit code 1, an empty report). Several quits a player: the race
// was lost in about half of them. In the release build the same quits end
// with 0 and say nothing of leaks either. Skips without Xvfb.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;

constexpr int kQuitsEach = 4;

class DisplayQuitLeakCheck : public players::GameFolderTest {
 protected:
  DisplayQuitLeakCheck() : GameFolderTest("display-quit-leaks") {}
};

TEST_F(DisplayQuitLeakCheck, AQuitOnADisplayEndsWithZeroAndNoLeakReport) {
  const std::string xvfb = players::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  fixture::GameFileWriter writer;
  writer.Game(e2e::BoxRunningOnCreate(players::kSaysItRuns));
  ASSERT_TRUE(writer.WriteTo(PathOf("box.dat")));
  int display = -1;
  pid_t server = players::StartXvfb(xvfb, {"-screen", "0", "640x480x24", "-nolisten", "tcp"}, 20, &display);
  ASSERT_GT(server, 0);
  for (const Program& program : kPrograms) {
    if (program.headless || display < 0) continue;
    for (int quit = 0; quit < kQuitsEach; ++quit) {
      SCOPED_TRACE(std::string(program.name) + ", quit " + std::to_string(quit + 1));
      ChildRun run = players::QuitOnceRunning(program, "./box.dat", directory_, 300, 60);
      for (auto& variable : run.env)
        if (variable.first == "SDL_VIDEODRIVER") variable.second = "x11";
      run.env.push_back({"DISPLAY", ":" + std::to_string(display)});
      run.unset = {"LSAN_OPTIONS"};
      ChildOutcome outcome = players::RunChild(run);
      ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs\n" << outcome.err.substr(0, 2000);
      players::ExpectQuitExit(outcome, 0);
      EXPECT_EQ(outcome.err.find("LeakSanitizer"), std::string::npos) << outcome.err.substr(0, 4000);
    }
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  EXPECT_GE(display, 0) << "Xvfb never said its display";
}

}  // namespace
