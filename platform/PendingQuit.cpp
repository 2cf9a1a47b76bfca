#include "platform/PendingQuit.h"

#include <SDL/SDL.h>

#include "platform/EventPostOnce.h"
#include "platform/QuitWatchdog.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may write it.
std::atomic<bool> gRaised(false);
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "a signal handler sets the request");

}  // namespace

void PendingQuit::Raise() { gRaised.store(true); }

bool PendingQuit::IsRaised() { return gRaised.load(); }

bool PendingQuit::Take() { return gRaised.exchange(false); }

void PendingQuit::Post() {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  // One quit waiting says all that more would: a game asking without end
  // takes one slot of the queue.
  if (PostEventOnce(quit) == EventPost::kQueueFull) Raise();
  QuitWatchdog::ArmForTheGame();
}
