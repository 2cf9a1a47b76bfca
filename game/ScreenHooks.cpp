#include "game/ScreenHooks.h"

namespace {

// The handheld's screen: 16 bits per pixel, always full screen.
constexpr int kHandheldDepth = 16;

}  // namespace

SDL_Surface* OpenScreenThroughHooks(int width, int height, Uint32 flags) {
  const ScreenHooks& installed = CurrentScreenHooks();
  if (installed.openScreen) return installed.openScreen(width, height, flags);
  return SDL_SetVideoMode(width, height, kHandheldDepth, flags | SDL_FULLSCREEN);
}
