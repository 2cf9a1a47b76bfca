/*
 * Reads SDL_VIDEODRIVER and compares driver names without regard to case, so X11 and x11 match; an
 * unset or empty variable counts as no driver named.
 */
#include "platform/VideoDriverChoice.h"

#include <strings.h>

#include <cstdlib>

namespace {

constexpr const char* kX11Driver = "x11";

}  // namespace

bool SameVideoDriver(const char* name, const char* other) { return strcasecmp(name, other) == 0; }

const char* NamedVideoDriver() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  return named && *named ? named : nullptr;
}

bool SdlTriesX11First() {
  const char* named = NamedVideoDriver();
  return !named || SameVideoDriver(named, kX11Driver);
}
