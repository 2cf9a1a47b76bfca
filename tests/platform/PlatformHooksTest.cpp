// The platform hook table: defaults, replacement and restoration, the
// handheld and desktop tables, the process flags and the default exit.
#include "platform/PlatformHooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int gMenuCalls = 0;
void CountMenu() { ++gMenuCalls; }
void OtherMenu() {}
void NoAudio() {}
void SilentError(const char*, const char*) {}
void NoExit(int) {}

}  // namespace

// Compares the current table with the defaults, so it holds only if every earlier test put the
// table back, as the others here do through a saved copy or a ScopedPlatformHooks.
TEST(PlatformHooksTest, DefaultsBeforeAnyInstall) {
  PlatformHooks defaults = DefaultPlatformHooks();
  EXPECT_EQ(defaults.CloseAudio, nullptr);  // the memory policy closes the mixer itself
  EXPECT_NE(defaults.QuitMedia, nullptr);
  EXPECT_EQ(defaults.ReturnToDeviceMenu, nullptr);
  EXPECT_NE(defaults.ShowFatalError, nullptr);
  EXPECT_EQ(defaults.ExitProcess, &DefaultExitProcess);
  EXPECT_EQ(defaults.purgeableMemoryCap, 0u);
  const PlatformHooks& current = CurrentPlatformHooks();
  EXPECT_EQ(current.ShowFatalError, defaults.ShowFatalError);
  EXPECT_EQ(current.ExitProcess, defaults.ExitProcess);
}

TEST(PlatformHooksTest, DefaultErrorGoesToStandardError) {
  testing::internal::CaptureStderr();
  DefaultPlatformHooks().ShowFatalError("text", "Caption");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: text\n");
}

// An all-null table takes CloseAudio and QuitMedia as given, but ShowFatalError and ExitProcess
// fall back to the defaults; the saved table is reinstalled at the end so that later tests find
// the earlier one.
TEST(PlatformHooksTest, NullMessageAndExitEntriesKeepTheDefaults) {
  PlatformHooks saved = CurrentPlatformHooks();
  PlatformHooks hooks = {};
  hooks.CloseAudio = NoAudio;
  SetPlatformHooks(hooks);
  EXPECT_EQ(CurrentPlatformHooks().CloseAudio, &NoAudio);
  EXPECT_EQ(CurrentPlatformHooks().QuitMedia, nullptr);  // null there means skip
  EXPECT_EQ(CurrentPlatformHooks().ShowFatalError, DefaultPlatformHooks().ShowFatalError);
  EXPECT_EQ(CurrentPlatformHooks().ExitProcess, &DefaultExitProcess);
  SetPlatformHooks(saved);
}

// Each ScopedPlatformHooks reinstalls the table it found, so leaving the inner scope brings the
// cap from 2 back to 1, and leaving the outer one brings back the table from before.
TEST(PlatformHooksTest, ScopedHooksNestAndRestore) {
  const PlatformHooks before = CurrentPlatformHooks();
  PlatformHooks outer = before;
  outer.ShowFatalError = SilentError;
  outer.purgeableMemoryCap = 1;
  {
    ScopedPlatformHooks first(outer);
    EXPECT_EQ(CurrentPlatformHooks().ShowFatalError, &SilentError);
    PlatformHooks inner = outer;
    inner.ExitProcess = NoExit;
    inner.purgeableMemoryCap = 2;
    {
      ScopedPlatformHooks second(inner);
      EXPECT_EQ(CurrentPlatformHooks().ExitProcess, &NoExit);
      EXPECT_EQ(CurrentPlatformHooks().purgeableMemoryCap, 2u);
    }
    EXPECT_EQ(CurrentPlatformHooks().ExitProcess, before.ExitProcess);
    EXPECT_EQ(CurrentPlatformHooks().purgeableMemoryCap, 1u);
  }
  EXPECT_EQ(CurrentPlatformHooks().ShowFatalError, before.ShowFatalError);
  EXPECT_EQ(CurrentPlatformHooks().purgeableMemoryCap, before.purgeableMemoryCap);
}

// The scope undoes whatever InstallHandheldPlatformHooks changes; CloseAudio is set beforehand to
// show that the install keeps entries it does not set.
TEST(PlatformHooksTest, HandheldTablePrintsOnStdoutCapsAndReturnsToMenu) {
  PlatformHooks start = DefaultPlatformHooks();
  start.CloseAudio = NoAudio;
  ScopedPlatformHooks scope(start);
  InstallHandheldPlatformHooks(CountMenu);
  const PlatformHooks& hooks = CurrentPlatformHooks();
  EXPECT_EQ(hooks.purgeableMemoryCap, 0x400000u);
  EXPECT_EQ(hooks.CloseAudio, &NoAudio);  // entries it does not own stay
  // Reset just before the call, so that exactly one counted call is seen.
  gMenuCalls = 0;
  hooks.ReturnToDeviceMenu();
  EXPECT_EQ(gMenuCalls, 1);
  testing::internal::CaptureStdout();
  hooks.ShowFatalError("Not Enough Memory to execute the game", "Error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Not Enough Memory to execute the game\n");
}

// Starting from a table with a menu entry and the handheld cap makes the desktop install's
// clearing of both visible; standard output is captured as well, to show the message goes only to
// standard error.
TEST(PlatformHooksTest, DesktopTableShowsMessageBoxWithoutMenuOrCap) {
  PlatformHooks start = DefaultPlatformHooks();
  start.ReturnToDeviceMenu = OtherMenu;
  start.purgeableMemoryCap = kHandheldPurgeableMemoryCap;
  ScopedPlatformHooks scope(start);
  InstallDesktopPlatformHooks();
  const PlatformHooks& hooks = CurrentPlatformHooks();
  EXPECT_EQ(hooks.purgeableMemoryCap, 0u);
  EXPECT_EQ(hooks.ReturnToDeviceMenu, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  hooks.ShowFatalError("Not Enough Memory to execute the game", "Error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] Not Enough Memory to execute the game\n");
}

// The flags are put back to their starting values, so that later tests find them as they began.
TEST(PlatformHooksTest, ProcessFlags) {
  EXPECT_TRUE(IsPlayerRunning());  // initially set
  EXPECT_FALSE(IsShuttingDown());  // initially clear
  SetPlayerRunning(false);
  SetShuttingDown(true);
  EXPECT_FALSE(IsPlayerRunning());
  EXPECT_TRUE(IsShuttingDown());
  SetPlayerRunning(true);
  SetShuttingDown(false);
  EXPECT_TRUE(IsPlayerRunning());
  EXPECT_FALSE(IsShuttingDown());
}

TEST(PlatformHooksTest, MainThreadIsTheOneThatRanStartUp) {
  EXPECT_TRUE(IsMainThread());
  bool other = true;
  // A new thread did not run start-up, so it must not be taken for the main thread.
  std::thread([&] { other = IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

namespace {
// An exit code of 6 can come only from this handler, so it shows that the exit handlers ran.
void HandlerEndsWith6() { _exit(6); }
}  // namespace

TEST(PlatformHooksDeathTest, DefaultExitRunsExitHandlersOnTheMainThread) {
  EXPECT_EXIT(
      {
        std::atexit(HandlerEndsWith6);
        DefaultExitProcess(5);
      },
      ::testing::ExitedWithCode(6), "");
}

// Standard output is joined to standard error and fully buffered, so the matched text shows the
// pending buffer was flushed. Code 5 shows the handler ending with 6 was skipped and the exit from
// the worker thread ended the process before the _exit(9).
TEST(PlatformHooksDeathTest, DefaultExitFromAnotherThreadSkipsHandlersAndFlushes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::atexit(HandlerEndsWith6);
        std::printf("still buffered");
        std::thread([] { DefaultExitProcess(5); }).join();
        _exit(9);
      },
      ::testing::ExitedWithCode(5), "still buffered");
}
