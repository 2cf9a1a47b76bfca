// The set-up of tests that play a player on an X server of their own: a
// private Xvfb, a scratch folder for the game and what it writes, and the
// environment a player gets there (SDL's X11 driver, its window at the
// screen's corner, no sound device, no menu program, no dialog window, the
// sanitizer tree's leak check told of what Xlib keeps). Skips without Xvfb.
#ifndef TVK_TESTS_PLAYERS_PRIVATEDISPLAYTEST_H
#define TVK_TESTS_PLAYERS_PRIVATEDISPLAYTEST_H

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fixture/ByteWriter.h"
#include "tests/players/PrivateXvfb.h"

namespace players {

// Far beyond what a loaded machine takes to get an event to a game's script
// and the script's word of it to a file.
constexpr int kDisplayWaitSeconds = 30;

// The whole text of a file a game wrote ("" when it is not there).
inline std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Polls until the condition holds; false after kDisplayWaitSeconds.
inline bool Eventually(const std::function<bool()>& condition) {
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(kDisplayWaitSeconds)) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

class PrivateDisplayTest : public ::testing::Test {
 protected:
  // The screen's size and depth, as Xvfb takes it ("640x480x24"), and the
  // tag of the scratch folder's name.
  PrivateDisplayTest(std::string screen, std::string tag)
      : screen_(std::move(screen)), tag_(std::move(tag)) {}

  void SetUp() override {
    std::string xvfb = FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    directory_ = fixture::TemporaryPath(tag_);
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    std::string suppressions = PathOf("leaks.supp");
    ASSERT_TRUE(WriteXlibLeakSuppressions(suppressions));
    server_ = StartXvfb(xvfb, {"-screen", "0", screen_, "-nolisten", "tcp"}, 20, &display_);
    ASSERT_GT(server_, 0);
    ASSERT_GE(display_, 0);
    env_ = {{"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"SDL_VIDEO_WINDOW_POS", "0,0"},
            {"DISPLAY", DisplayName()},
            {"TVK_LOG", "info"},
            {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
            {"TVK_DIALOG_PROGRAM", ""},
            {"LSAN_OPTIONS", "suppressions=" + suppressions}};
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    for (const std::string& file : files_) std::remove(file.c_str());
    if (!directory_.empty()) rmdir(directory_.c_str());
  }

  // A file of the scratch folder, removed at the end.
  std::string PathOf(const std::string& name) {
    std::string path = directory_ + "/" + name;
    files_.push_back(path);
    return path;
  }
  std::string DisplayName() const { return ":" + std::to_string(display_); }

  std::string directory_;
  pid_t server_ = -1;
  int display_ = -1;
  std::vector<std::pair<std::string, std::string>> env_;

 private:
  std::string screen_;
  std::string tag_;
  std::vector<std::string> files_;
};

}  // namespace players

#endif
