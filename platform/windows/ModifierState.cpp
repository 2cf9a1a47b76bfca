// The right-Shift correction of the modifier state.
#include "platform/windows/ModifierState.h"

SDLMod CorrectRightShift(SDLMod stored, bool rightShiftHeld, bool anyShiftHeld) {
  if (rightShiftHeld) return stored;
  // With a Shift key held, a recorded right Shift stays, so holding left Shift alone does not drop
  // it; the bit goes only once no Shift is held.
  if (anyShiftHeld && (stored & KMOD_RSHIFT)) return stored;
  return SDLMod(stored & ~KMOD_RSHIFT);
}

SDLMod DesktopModifierState(SDLMod stored) {
  int count = 0;
  const Uint8* keys = SDL_GetKeyState(&count);
  // Without a key table long enough to hold both Shift entries, the stored bits are kept as they
  // are.
  if (!keys || count <= SDLK_LSHIFT || count <= SDLK_RSHIFT) return stored;
  const bool right = keys[SDLK_RSHIFT] != 0;
  return CorrectRightShift(stored, right, right || keys[SDLK_LSHIFT] != 0);
}
