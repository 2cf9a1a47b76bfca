#include "platform/PointerGrabProbe.h"

#include <SDL/SDL.h>
#include <X11/Xlib.h>

#include "platform/SdlX11Connection.h"

namespace {

// The connection whose client holds the pointer for SDL; null when none.
Display* gHolding = nullptr;

bool ScreenIsFullScreen() {
  SDL_Surface* screen = SDL_GetVideoSurface();
  return screen && (screen->flags & SDL_FULLSCREEN);
}

}  // namespace

bool PointerGrabProbe::TakeForFullScreen() {
  EndHold();
  // SDL keeps the pointer from one full screen to the next.
  if (ScreenIsFullScreen()) return true;
  SdlX11Connection connection = SdlX11Connection::Find();
  if (!connection.display) return true;
  if (connection.lock) connection.lock();
  // No events asked for: until SDL's grab, the pointer's events go nowhere.
  int result = XGrabPointer(connection.display, DefaultRootWindow(connection.display), False, 0, GrabModeAsync,
                            GrabModeAsync, None, None, CurrentTime);
  if (connection.unlock) connection.unlock();
  if (result == GrabSuccess) gHolding = connection.display;
  return result != AlreadyGrabbed;
}

void PointerGrabProbe::EndHold() {
  if (!gHolding) return;
  Display* holding = gHolding;
  gHolding = nullptr;
  SdlX11Connection connection = SdlX11Connection::Find();
  // A connection SDL has closed since holds nothing any more.
  if (connection.display != holding || ScreenIsFullScreen()) return;
  if (connection.lock) connection.lock();
  XUngrabPointer(connection.display, CurrentTime);
  XFlush(connection.display);
  if (connection.unlock) connection.unlock();
}

bool PointerGrabProbe::FullScreenOnX11() { return ScreenIsFullScreen() && SdlX11Connection::Find().display; }
