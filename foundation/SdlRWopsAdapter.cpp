// SDL_RWops forwarding to a player stream (see SdlRWopsAdapter.h).
#include "foundation/SdlRWopsAdapter.h"

#include "foundation/tvkRWops.h"

namespace {

// The player stream sits in SDL's generic data1 slot, put there by MakeSdlRWops.
tvkRWops* Inner(SDL_RWops* context) {
  return static_cast<tvkRWops*>(context->hidden.unknown.data1);
}

int SDLCALL AdapterSeek(SDL_RWops* context, int offset, int whence) {
  return tvkRWseek(Inner(context), offset, whence);
}

int SDLCALL AdapterRead(SDL_RWops* context, void* buffer, int size, int count) {
  return tvkRWread(Inner(context), buffer, size, count);
}

int SDLCALL AdapterWrite(SDL_RWops* context, const void* buffer, int size, int count) {
  return tvkRWwrite(Inner(context), buffer, size, count);
}

// Thread-local, so each thread watches one record of its own and a close on another thread never
// sets its flag.
thread_local SDL_RWops* tWatched = nullptr;
thread_local bool tWatchedClosed = false;

// The flag is set before the record is freed. Closing frees the SDL record and closes the inner
// stream, and 0 is returned whatever that close reports.
int SDLCALL AdapterClose(SDL_RWops* context) {
  if (context) {
    if (context == tWatched) tWatchedClosed = true;
    tvkRWclose(Inner(context));
    SDL_FreeRW(context);
  }
  return 0;
}

}  // namespace

// Re-arming clears the flag, so a close seen under an earlier watch does not count.
void WatchSdlRWopsClose(SDL_RWops* context) {
  tWatched = context;
  tWatchedClosed = false;
}

bool WatchedSdlRWopsClosed() { return tWatchedClosed; }

SDL_RWops* MakeSdlRWops(tvkRWops* stream) {
  if (!stream) return nullptr;
  SDL_RWops* context = SDL_AllocRW();
  if (!context) return nullptr;
  context->seek = AdapterSeek;
  context->read = AdapterRead;
  context->write = AdapterWrite;
  context->close = AdapterClose;
  context->hidden.unknown.data1 = stream;
  return context;
}
