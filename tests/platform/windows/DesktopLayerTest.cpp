// One call installs the whole desktop layer: message boxes and no device
// menu, background music loading, the right-Shift correction, the window
// class, and windowed updates that wait while a game is played.
#include "platform/windows/DesktopLayer.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "game/GameClock.h"
#include "game/KeyCodes.h"
#include "game/MusicLoader.h"
#include "platform/PlatformHooks.h"
#include "platform/UrlOpenerHooks.h"
#include "platform/windows/DesktopUrlOpener.h"
#include "platform/windows/DesktopWindow.h"
#include "sprite/GraphicsHooks.h"

namespace {

TEST(DesktopLayerTest, InstallsEveryDesktopBehaviour) {
  ScopedPlatformHooks restorePlatform(CurrentPlatformHooks());
  ScopedUrlOpenerHooks restoreOpener(CurrentUrlOpenerHooks());
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  InstallDesktopLayer();

  EXPECT_EQ(nullptr, CurrentPlatformHooks().ReturnToDeviceMenu);
  EXPECT_EQ(0u, CurrentPlatformHooks().purgeableMemoryCap);
  EXPECT_EQ(&StartSystemUrlOpener, CurrentUrlOpenerHooks().OpenAddress);
  EXPECT_TRUE(MusicLoader::Instance().LoadsInBackground());
  EXPECT_TRUE(IsAppRegistered());
  SDL_SetModState(KMOD_RSHIFT);  // no Shift key is held
  EXPECT_EQ(KMOD_NONE, tvkGetModState());
  // No controller: not in game mode, no wait.
  EXPECT_FALSE(CurrentGraphicsHooks().WantsVerticalBlankWait());

  SetModifierFilter(nullptr);
  SDL_SetModState(KMOD_NONE);
  MusicLoader::Instance().EnableBackgroundLoading(false);
  SetAudioPauseHook(nullptr);
  SetGraphicsHooks(DefaultGraphicsHooks());
  SDL_Quit();
}

}  // namespace
