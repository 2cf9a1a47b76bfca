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
  return SetVideoModeTakingPointer(width, height, kHandheldDepth, flags | SDL_FULLSCREEN);
}

SDL_Surface* SetVideoModeTakingPointer(int width, int height, int depth, Uint32 flags) {
  // From one full screen to another SDL lets the pointer go early and takes
  // it again late, where another program can take it first; from a window
  // it takes it at once, as the pointer is taken for it here.
  if ((flags & SDL_FULLSCREEN) && PointerGrabProbe::FullScreenOnX11())
    SDL_SetVideoMode(width, height, depth, flags & ~Uint32(SDL_FULLSCREEN));
  if ((flags & SDL_FULLSCREEN) && !PointerGrabProbe::TakeForFullScreen()) {
    static bool said = false;
    if (!said) {
      said = true;
      tvkLog(TVK_LOG_WARNING, "SCREEN", "another program holds the pointer: the game plays in a window, not full screen");
    }
    flags &= ~Uint32(SDL_FULLSCREEN);
  }
  SDL_Surface* screen = SDL_SetVideoMode(width, height, depth, flags);
  PointerGrabProbe::EndHold();
  return screen;
}
