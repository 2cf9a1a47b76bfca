/*
 * Finds SDL's X display connection and its lock and unlock functions, only once SDL's video has
 * started under a driver named x11; otherwise every field of the result stays null.
 */
#include "platform/SdlX11Connection.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

#include "platform/VideoDriverChoice.h"

namespace {

bool SdlDrawsOnX11() {
  char name[32] = {};
  return SDL_WasInit(SDL_INIT_VIDEO) && SDL_VideoDriverName(name, sizeof name) && SameVideoDriver(name, "x11");
}

}  // namespace

SdlX11Connection SdlX11Connection::Find() {
  SdlX11Connection connection;
  if (!SdlDrawsOnX11()) return connection;
  SDL_SysWMinfo info;
  // SDL_GetWMInfo needs the caller's SDL version filled in before it fills the structure.
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return connection;
  connection.display = info.info.x11.display;
  connection.lock = info.info.x11.lock_func;
  connection.unlock = info.info.x11.unlock_func;
  return connection;
}
