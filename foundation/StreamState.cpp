// The stream layer's shared state (see StreamState.h).
#include "foundation/StreamState.h"

#include "foundation/tvkRWops.h"

stStreamState streamLayerState;

// Saves the previous mark so that nested scopes restore the outer one instead of clearing it.
EmbeddedOperationScope::EmbeddedOperationScope() : previous_(StreamState().embeddedOperation) {
  StreamState().embeddedOperation = true;
}

EmbeddedOperationScope::~EmbeddedOperationScope() {
  StreamState().embeddedOperation = previous_;
}

// The actual position follows only a successful move back. On failure both positions stay as they
// were.
bool MoveBackToExpected(tvkRWops* stream, bool (*moveBack)(tvkRWops* stream, int64_t position)) {
  if (!moveBack(stream, stream->expectedPosition)) return false;
  stream->actualPosition = stream->expectedPosition;
  return true;
}

// Clears both references so that the shared state never points at a closed record.
void ForgetStream(tvkRWops* stream) {
  stStreamState& state = StreamState();
  if (state.container == stream) state.container = nullptr;
  if (state.lastUser == stream) state.lastUser = nullptr;
}
