// Hands a player stream to SDL or SDL_mixer (Mix_LoadWAV_RW, Mix_LoadMUS*_RW,
// SDL_LoadBMP_RW) as a genuine SDL_RWops.
#ifndef TVK_FOUNDATION_SDLRWOPSADAPTER_H
#define TVK_FOUNDATION_SDLRWOPSADAPTER_H

#include <SDL/SDL_rwops.h>

struct tvkRWops;

// An SDL_RWops whose operations forward to stream; closing it closes stream
// too. Null (and stream left open) when SDL cannot allocate the record or
// stream is null.
SDL_RWops* MakeSdlRWops(tvkRWops* stream);

// SDL_mixer's music loaders close a stream they fail on or leave it open,
// depending on the format: a caller watches its record through the call (on
// its own thread; null stops watching) and closes it when the library did
// not.
void WatchSdlRWopsClose(SDL_RWops* context);
// True when the watched record was closed since the watch began.
bool WatchedSdlRWopsClosed();

#endif
