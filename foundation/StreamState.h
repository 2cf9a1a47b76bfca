// The stream layer's process-wide state: the registered container and its
// embedded files, and the one recursive mutex that every stream operation
// takes once an embedded file was opened (SDL_mixer's audio thread may then
// read music from the same container as the main thread).
#ifndef TVK_FOUNDATION_STREAMSTATE_H
#define TVK_FOUNDATION_STREAMSTATE_H

#include <SDL/SDL_mutex.h>

#include <cstdint>

#include "foundation/tvkRWops.h"

struct stEmbeddedFile;

struct stStreamState {
  stEmbeddedFile* files = nullptr;
  tvkRWops* container = nullptr;
  int64_t containerSize = 0;
  int64_t filesBase = 0;
  bool lookupEnabled = false;
  tvkRWops* lastUser = nullptr;
  // Set while an embedded stream moves or reads the container; the
  // container's own operations then leave their cached positions alone.
  bool embeddedOperation = false;
  SDL_mutex* mutex = nullptr;
};

// Constant-initialised: usable from any static initialiser.
extern stStreamState streamLayerState;
inline stStreamState& StreamState() { return streamLayerState; }

// Locks the stream mutex for a scope; does nothing while there is no mutex.
class StreamLock {
 public:
  StreamLock() : mutex_(StreamState().mutex) {
    if (mutex_) SDL_mutexP(mutex_);
  }
  ~StreamLock() {
    if (mutex_) SDL_mutexV(mutex_);
  }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  SDL_mutex* mutex_;
};

// Marks an embedded operation for a scope (restoring the previous mark).
class EmbeddedOperationScope {
 public:
  EmbeddedOperationScope();
  ~EmbeddedOperationScope();
  EmbeddedOperationScope(const EmbeddedOperationScope&) = delete;
  EmbeddedOperationScope& operator=(const EmbeddedOperationScope&) = delete;

 private:
  bool previous_;
};

// Start of a file or memory stream's own operation: the container records
// itself as the last user and, when an embedded file moved the underlying
// file, asks moveBack to return it to where the stream expects to be (not
// needed by absolute seeks). Returns false when moving back failed.
bool MoveBackToExpected(tvkRWops* stream, bool (*moveBack)(tvkRWops* stream, int64_t position));
inline bool BeginOwnOperation(tvkRWops* stream, bool absoluteSeek,
                              bool (*moveBack)(tvkRWops* stream, int64_t position)) {
  stStreamState& state = StreamState();
  if (state.embeddedOperation) return true;
  if (stream == state.container) state.lastUser = stream;
  if (absoluteSeek || stream->expectedPosition == stream->actualPosition) return true;
  return MoveBackToExpected(stream, moveBack);
}
// End of a file or memory stream's own operation at position.
inline void EndOwnOperation(tvkRWops* stream, int64_t position) {
  if (StreamState().embeddedOperation) return;
  stream->actualPosition = position;
  stream->expectedPosition = position;
}

// A stream is closing: forget it as the container or last user.
void ForgetStream(tvkRWops* stream);

#endif
