// The desktop's drawing hooks off OpenGL: a windowed update waits for the
// vertical blank (1 ms here, no scan-line query) only while a game is
// played; the texture slot release of the installed table lets go of
// nothing when a slot is empty.
#include "platform/windows/DesktopGraphicsHooks.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "platform/ClockHooks.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrStage.h"

namespace {

bool gPlaying = false;
bool Playing() { return gPlaying; }

class DesktopGraphicsHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    InstallDesktopGraphicsHooks(Playing);
  }
  void TearDown() override {
    SetGraphicsHooks(DefaultGraphicsHooks());
    SDL_Quit();
  }

  // Virtual ms that one drawn frame of a windowed stage took.
  static uint32_t FrameWait(SDL_Surface* screen) {
    ScopedVirtualClock clock(5000);
    KrStage stage(screen);
    const KrColor grey = KrColor::Make(90, 90, 90);
    stage.SetBackgroundColor(&grey);  // something to show
    const uint32_t before = clock.Now();
    stage.Draw();
    return clock.Now() - before;
  }
};

TEST_F(DesktopGraphicsHooksTest, WindowedUpdatesWaitForTheBlankOnlyWhilePlaying) {
  SDL_Surface* window = SDL_SetVideoMode(40, 30, 32, SDL_SWSURFACE);
  ASSERT_NE(nullptr, window);
  gPlaying = true;
  EXPECT_EQ(1u, FrameWait(window));
  gPlaying = false;
  EXPECT_EQ(0u, FrameWait(window));
}

TEST_F(DesktopGraphicsHooksTest, WithoutAGameModeQueryNothingWaits) {
  InstallDesktopGraphicsHooks(nullptr);
  SDL_Surface* window = SDL_SetVideoMode(40, 30, 32, SDL_SWSURFACE);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(0u, FrameWait(window));
}

TEST_F(DesktopGraphicsHooksTest, ReleasingAnEmptySlotDoesNothing) {
  void* slot = nullptr;
  CurrentGraphicsHooks().ReleaseTextureSlot(&slot);
  EXPECT_EQ(nullptr, slot);
  CurrentGraphicsHooks().ReleaseTextureSlot(nullptr);
}

}  // namespace
