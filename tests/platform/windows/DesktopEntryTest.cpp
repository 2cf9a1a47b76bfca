// The desktop entry as a process: the exit code is what the player's body
// returned, the body gets the split arguments, the running flag is cleared
// before the exit hook runs, and the start-up messages keep their format.
#include "platform/windows/DesktopEntry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/PlatformHooks.h"

namespace {

int ReturnsSeven(int, char**) { return 7; }

// Prints its arguments joined by '|' and returns their count.
int EchoArguments(int argc, char** argv) {
  std::string joined;
  for (int i = 0; i < argc; ++i) joined += std::string(i ? "|" : "") + argv[i];
  std::fprintf(stderr, "args=%s\n", joined.c_str());
  return argc;
}

void ReportRunningFlag() { std::fprintf(stderr, "exit hook: running=%d\n", IsPlayerRunning() ? 1 : 0); }

// Writes on standard error's descriptor, as the sanitizer build's leak
// report does from the exit handler that the player registers first.
void WriteOnStandardErrorLast() {
  const char text[] = "written after the entry's exit hooks\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
}

class DesktopEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DesktopEntryTest, TheExitCodeIsWhatThePlayerReturned) {
  char name[] = "player";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(std::exit(StartProgram(1, argv, ReturnsSeven, nullptr)), ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(std::exit(StartProgram(1, argv, [](int, char**) { return 0; }, nullptr)),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(DesktopEntryTest, TheCommandLineReachesTheBodySplit) {
  EXPECT_EXIT(std::exit(DesktopMain("player \"my game.dat\"  -w", EchoArguments, nullptr)),
              ::testing::ExitedWithCode(3), "args=player\\|my game\\.dat\\|-w");
}

TEST_F(DesktopEntryTest, TheExitHookFindsThePlayerFinished) {
  char name[] = "player";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(std::exit(StartProgram(1, argv, ReturnsSeven, ReportRunningFlag)), ::testing::ExitedWithCode(7),
              "exit hook: running=0");
}

// The entry's exit hooks run before those registered earlier: what these
// write on standard error still reaches it.
TEST_F(DesktopEntryTest, ExitHandlersRunAfterTheEntrysStillWriteOnStandardError) {
  char name[] = "player";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        std::atexit(WriteOnStandardErrorLast);
        std::exit(StartProgram(1, argv, ReturnsSeven, nullptr));
      },
      ::testing::ExitedWithCode(7), "written after the entry's exit hooks");
}

TEST_F(DesktopEntryTest, StartupMessagesAreTitleColonText) {
  testing::internal::CaptureStderr();
  ShowStartupError("WinMain() error", "no video");
  EXPECT_EQ(0, ReportOutOfMemory());
  EXPECT_EQ("WinMain() error: no video\nFatal Error: Out of memory - aborting\n",
            testing::internal::GetCapturedStderr());
}

}  // namespace
