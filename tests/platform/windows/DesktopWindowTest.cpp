// The application window: its name from the executable's, text from
// outside posted as event 31 (cut at 255), and what the window stand-ins
// answer without a window.
#include "platform/windows/DesktopWindow.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DesktopWindowTest, ApplicationNameFromTheModuleFileName) {
  const struct {
    const char* module;
    const char* name;
  } cases[] = {
      {"C:\\Games\\racer.exe", "racer"},
      {"/usr/games/racer.exe", "racer"},
      {"racer.exe", "racer"},
      // Without a four-character extension the whole file name stays.
      {"C:\\Games\\racer", "racer"},
      {"C:\\Games\\game.tar.gz", "game.tar.gz"},
      {"x.y", "x.y"},
      // Nothing after the last separator: the name as it is.
      {"C:\\Games\\", "C:\\Games\\"},
      {"", "Tavrik"},
      {nullptr, "Tavrik"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, AppNameFromModuleFile(c.module)) << (c.module ? c.module : "null");
}

TEST(DesktopWindowTest, RegistersOnceUnderTheExecutablesName) {
  EXPECT_EQ(0, RegisterApp());
  EXPECT_TRUE(IsAppRegistered());
  EXPECT_STREQ("desktop_tests", ApplicationName());
  EXPECT_EQ(0, RegisterApp());
  EXPECT_STREQ("desktop_tests", ApplicationName());
}

class OutsideTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)); }
  void TearDown() override { SDL_Quit(); }

  // Takes the queued event 31s; returns how many there were.
  static int TakeOutsideTextEvents(SDL_Event* last) {
    SDL_PumpEvents();
    int n = 0;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENTMASK(kOutsideTextEvent)) == 1) {
      *last = event;
      ++n;
    }
    return n;
  }
};

TEST_F(OutsideTextTest, CopiedTextIsPostedCutAt255) {
  std::string text(300, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  ASSERT_TRUE(PostOutsideText(text.data(), text.size()));
  SDL_Event event;
  ASSERT_EQ(1, TakeOutsideTextEvents(&event));
  EXPECT_EQ(kOutsideTextEvent, event.type);
  EXPECT_EQ(0, event.user.code);
  EXPECT_EQ(nullptr, event.user.data2);
  EXPECT_EQ(text.substr(0, 255), std::string(static_cast<const char*>(event.user.data1)));

  // A short text after a long one leaves nothing of the long one behind.
  ASSERT_TRUE(PostOutsideText("hello", 5));
  ASSERT_EQ(1, TakeOutsideTextEvents(&event));
  EXPECT_STREQ("hello", static_cast<const char*>(event.user.data1));

  // An empty block posts nothing.
  EXPECT_FALSE(PostOutsideText("x", 0));
  EXPECT_FALSE(PostOutsideText(nullptr, 4));
  EXPECT_EQ(0, TakeOutsideTextEvents(&event));
}

TEST_F(OutsideTextTest, DroppedPathsKeepAt254Characters) {
  ASSERT_TRUE(PostDroppedFile("/home/me/game data.dat"));
  SDL_Event event;
  ASSERT_EQ(1, TakeOutsideTextEvents(&event));
  EXPECT_STREQ("/home/me/game data.dat", static_cast<const char*>(event.user.data1));

  const std::string longPath = "/" + std::string(299, 'p');
  ASSERT_TRUE(PostDroppedFile(longPath.c_str()));
  ASSERT_EQ(1, TakeOutsideTextEvents(&event));
  EXPECT_EQ(longPath.substr(0, 254), std::string(OutsideText()));

  EXPECT_FALSE(PostDroppedFile(""));
  EXPECT_EQ(0, TakeOutsideTextEvents(&event));
}

// Texts that come faster than the game takes them wait as one event, which
// shows the latest: another program sending without end cannot fill the
// queue.
TEST_F(OutsideTextTest, TextsNotYetTakenWaitAsOneEventShowingTheLatest) {
  for (int i = 0; i < 300; ++i) {
    const std::string text = "text " + std::to_string(i);
    ASSERT_TRUE(PostOutsideText(text.data(), text.size())) << i;
  }
  ASSERT_TRUE(PostDroppedFile("/home/me/last.dat"));
  SDL_Event event;
  ASSERT_EQ(1, TakeOutsideTextEvents(&event));
  EXPECT_STREQ("/home/me/last.dat", static_cast<const char*>(event.user.data1));
}

TEST_F(OutsideTextTest, WithoutAWindowThereIsNoHandle) {
  EXPECT_EQ(0u, GameWindowHandle());
  EXPECT_FALSE(IsGameWindowMaximised());
  EXPECT_FALSE(IsGameWindowMinimised());
}

}  // namespace
