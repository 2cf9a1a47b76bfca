#include "platform/DisplayConnectionHold.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/VideoDriverChoice.h"

namespace {

bool SdlWouldUseX11() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && SdlTriesX11First();
}

}  // namespace

DisplayConnectionHold::DisplayConnectionHold() {
  if (SdlWouldUseX11()) display_ = XOpenDisplay(nullptr);
}

DisplayConnectionHold::~DisplayConnectionHold() {
  if (display_) XCloseDisplay(display_);
}
