#include "platform/DisplayConnectionHold.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// SDL 1.2 picks X11 first when no driver is named.
bool SdlWouldUseX11() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !driver || !*driver || std::strcmp(driver, "x11") == 0;
}

}  // namespace

DisplayConnectionHold::DisplayConnectionHold() {
  if (SdlWouldUseX11()) display_ = XOpenDisplay(nullptr);
}

DisplayConnectionHold::~DisplayConnectionHold() {
  if (display_) XCloseDisplay(display_);
}
