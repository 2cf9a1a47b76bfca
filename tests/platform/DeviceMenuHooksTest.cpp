// Handing the device back to its menu program, observed through the hook
// table and, for the default, in a child process.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/DeviceMenuHooks.h"
#include "platform/PlatformHooks.h"

namespace {

int gMenuCalls = 0;
void CountMenuCall() { ++gMenuCalls; }

std::string ScratchPath(const char* tag) { return "/tmp/tvk-menu-" + std::to_string(getpid()) + "-" + tag; }

TEST(DeviceMenuHooks, EveryExitPathGoesThroughTheInstalledTable) {
  DeviceMenuHooks observing = {};
  observing.ReturnToMenu = CountMenuCall;
  SetDeviceMenuHooks(observing);
  gMenuCalls = 0;
  PlatformHooks saved = CurrentPlatformHooks();
  InstallHandheldPlatformHooks(HandDeviceToMenu);
  ASSERT_NE(CurrentPlatformHooks().ReturnToDeviceMenu, nullptr);
  CurrentPlatformHooks().ReturnToDeviceMenu();
  HandDeviceToMenu();
  EXPECT_EQ(gMenuCalls, 2);
  SetPlatformHooks(saved);
  SetDeviceMenuHooks(DefaultDeviceMenuHooks());
}

TEST(DeviceMenuHooks, DefaultWithoutAProgramReturns) {
  unsetenv(kDeviceMenuVariable);
  SetDeviceMenuHooks(DefaultDeviceMenuHooks());
  HandDeviceToMenu();  // returns: nothing to run
  SUCCEED();
}

// The default replaces the process with the named program, started in its
// own directory.
TEST(DeviceMenuHooks, DefaultRunsTheNamedProgramInItsDirectory) {
  std::string program = ScratchPath("menu.sh");
  std::string marker = ScratchPath("marker");
  {
    std::ofstream script(program);
    script << "#!/bin/sh\npwd > " << marker << "\n";
  }
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(kDeviceMenuVariable, program.c_str(), 1);
    SetDeviceMenuHooks(DefaultDeviceMenuHooks());
    HandDeviceToMenu();
    _exit(42);  // only when the program did not start
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream written(marker);
  std::string directory;
  std::getline(written, directory);
  EXPECT_EQ(directory, "/tmp");
  std::remove(program.c_str());
  std::remove(marker.c_str());
}

// A relative name is relative to the folder the player was started in, not
// to the program's directory the menu starts in: with TVK_DEVICE_MENU=bin/menu
// started in a folder holding bin/menu (and bin/bin/menu, which the name
// read a second time from bin would reach), bin/menu runs, in bin.
TEST(DeviceMenuHooks, ARelativeNameIsRelativeToTheFolderThePlayerStartedIn) {
  std::string folder = ScratchPath("started-here");
  std::string marker = ScratchPath("relative-marker");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder + "/bin").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder + "/bin/bin").c_str(), 0755), 0);
  for (const char* which : {"bin/menu", "bin/bin/menu"}) {
    std::string program = folder + "/" + which;
    {
      std::ofstream script(program);
      script << "#!/bin/sh\necho " << which << " in $(pwd) > " << marker << "\n";
    }
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(41);
    setenv(kDeviceMenuVariable, "bin/menu", 1);
    SetDeviceMenuHooks(DefaultDeviceMenuHooks());
    HandDeviceToMenu();
    _exit(42);  // only when the program did not start
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream written(marker);
  std::string said;
  std::getline(written, said);
  EXPECT_EQ(said, "bin/menu in " + folder + "/bin");
  for (const char* made : {"/bin/bin/menu", "/bin/menu", "/bin/bin", "/bin", ""}) std::remove((folder + made).c_str());
  std::remove(marker.c_str());
}

TEST(DeviceMenuHooks, ProgramThatCannotStartReturnsToTheCaller) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(kDeviceMenuVariable, "/nonexistent/menu", 1);
    SetDeviceMenuHooks(DefaultDeviceMenuHooks());
    HandDeviceToMenu();
    _exit(42);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
