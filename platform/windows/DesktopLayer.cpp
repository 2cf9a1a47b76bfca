// The desktop player's installation over the shared libraries.
#include "platform/windows/DesktopLayer.h"

#include "game/KeyCodes.h"
#include "game/DesktopMusic.h"
#include "game/GameControl.h"
#include "platform/PlatformHooks.h"
#include "platform/windows/DesktopGraphicsHooks.h"
#include "platform/windows/DesktopUrlOpener.h"
#include "platform/windows/DesktopWindow.h"
#include "platform/windows/ModifierState.h"

void InstallDesktopLayer() {
  InstallDesktopPlatformHooks();
  InstallDesktopUrlOpener();
  // InGameModeNow is asked on the main thread before each windowed update, to choose whether to
  // wait for the vertical blank.
  InstallDesktopGraphicsHooks(InGameModeNow);
  InstallDesktopMusic();
  SetModifierFilter(DesktopModifierState);
  RegisterApp();
}
