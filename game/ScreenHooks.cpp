#include "game/ScreenHooks.h"

namespace {

// The handheld's screen: 16 bits per pixel, always full screen.
constexpr int kHandheldDepth = 16;

ScreenHooks installed = {nullptr};

}  // namespace

void InstallScreenHooks(const ScreenHooks& hooks) { installed = hooks; }
void ResetScreenHooks() { installed = ScreenHooks{nullptr}; }

SDL_Surface* OpenScreenThroughHooks(int width, int height, Uint32 flags) {
  if (installed.openScreen) return installed.openScreen(width, height, flags);
  return SDL_SetVideoMode(width, height, kHandheldDepth, flags | SDL_FULLSCREEN);
}
