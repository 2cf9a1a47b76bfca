#include "platform/PointerGrabProbe.h"

#include <SDL/SDL.h>
#include <X11/Xlib.h>

#include "platform/VideoDriverChoice.h"

namespace {

bool SdlDrawsOnX11() {
  char name[32] = {};
  return SDL_VideoDriverName(name, sizeof name) && SameVideoDriver(name, "x11");
}

}  // namespace

bool PointerGrabProbe::PointerHeldElsewhere() {
  if (!SdlDrawsOnX11()) return false;
  // SDL keeps the pointer from one full screen to the next.
  SDL_Surface* screen = SDL_GetVideoSurface();
  if (screen && (screen->flags & SDL_FULLSCREEN)) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None,
                            None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XCloseDisplay(display);
  return result == AlreadyGrabbed;
}
