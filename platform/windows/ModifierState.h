// The desktop's correction of the keyboard modifier state for the right
// Shift key: a right-Shift release the window never saw would leave the
// modifier held for good. The stored bits lose KMOD_RSHIFT as soon as the
// system reports neither right Shift nor any Shift key held.
#ifndef TVK_PLATFORM_WINDOWS_MODIFIERSTATE_H
#define TVK_PLATFORM_WINDOWS_MODIFIERSTATE_H

#include <SDL/SDL.h>

// The rule: unchanged while right Shift is held, or while a Shift key is
// held and the stored bits have right Shift; otherwise without right Shift.
SDLMod CorrectRightShift(SDLMod stored, bool rightShiftHeld, bool anyShiftHeld);

// The rule applied with the keys the system reports held (here SDL's own
// keyboard state, which the X11 driver refreshes whenever the window gains
// the focus). The key table's modifier filter on the desktop.
SDLMod DesktopModifierState(SDLMod stored);

#endif
