#include "game/ScreenHooks.h"

#include "platform/PointerGrabProbe.h"
#include "platform/tvkLog.h"

namespace {

// The handheld's screen: 16 bits per pixel, always full screen.
constexpr int kHandheldDepth = 16;

}  // namespace

SDL_Surface* OpenScreenThroughHooks(int width, int height, Uint32 flags) {
  const ScreenHooks& installed = CurrentScreenHooks();
  if (installed.openScreen) return installed.openScreen(width, height, flags);
  return SDL_SetVideoMode(width, height, kHandheldDepth, FullScreenUnlessPointerHeld(flags | SDL_FULLSCREEN));
}

Uint32 FullScreenUnlessPointerHeld(Uint32 flags) {
  if (!(flags & SDL_FULLSCREEN) || !PointerGrabProbe::PointerHeldElsewhere()) return flags;
  static bool said = false;
  if (!said) {
    said = true;
    tvkLog(TVK_LOG_WARNING, "SCREEN", "another program holds the pointer: the game plays in a window, not full screen");
  }
  return flags & ~Uint32(SDL_FULLSCREEN);
}
