// System cursor visibility (see MouseCursor.h).
#include "foundation/MouseCursor.h"

#include <SDL/SDL.h>

namespace {

// Tracks only changes made through these functions; a call straight to SDL_ShowCursor is not seen
// here.
bool mouseVisible = true;

}  // namespace

void ShowMouseCursor() {
  SDL_ShowCursor(SDL_ENABLE);
  mouseVisible = true;
}

void HideMouseCursor() {
  mouseVisible = false;
  SDL_ShowCursor(SDL_DISABLE);
}

bool IsMouseCursorVisible() { return mouseVisible; }
