// How the controller opens the screen: the platform's screen opening, which
// start-up installs (the desktop asks for the display's depth and honours
// the full-screen request; the handheld always opens 16 bits full screen).
//
// Slot (may be left empty; the handheld behaviour is used then):
// - openScreen(width, height, flags): called on the main thread when the
//   game's resolution is set, entering play, and when lost surfaces are
//   restored; returns the new screen surface (owned by SDL) or null. SDL
//   may have freed the previous screen surface either way.
#ifndef TVK_GAME_SCREENHOOKS_H
#define TVK_GAME_SCREENHOOKS_H

#include <SDL/SDL.h>

#include "platform/HookTable.h"

struct ScreenHooks {
  SDL_Surface* (*openScreen)(int width, int height, Uint32 flags);
};

template <>
struct HookTableDefaults<ScreenHooks> : EmptyUntilInstalled<ScreenHooks> {};

inline const ScreenHooks& CurrentScreenHooks() { return HookTable<ScreenHooks>::Current(); }
inline ScreenHooks SetScreenHooks(const ScreenHooks& hooks) { return HookTable<ScreenHooks>::Set(hooks); }
// Opens the screen through the installed hook, else as the handheld does.
SDL_Surface* OpenScreenThroughHooks(int width, int height, Uint32 flags);

// SDL_SetVideoMode. A full screen takes the pointer, and SDL waits for it
// without end, deaf to every quit, while another program holds it (a second
// player on the same display): the pointer is taken for SDL first (see
// PointerGrabProbe), and where another program holds it the screen is a
// window instead, said once.
SDL_Surface* SetVideoModeTakingPointer(int width, int height, int depth, Uint32 flags);

#endif
