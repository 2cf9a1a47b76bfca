// Least version until the controller's extended key table exists: SDL's own
// names for the codes SDL knows, "unknown key" for the rest.
#include "actors/ActionKeyNames.h"

#include <SDL/SDL_keyboard.h>

const char* ActionKeyName(int keyCode) {
  if (keyCode < 0 || keyCode >= SDLK_LAST) return "unknown key";
  return SDL_GetKeyName(static_cast<SDLKey>(keyCode));
}
