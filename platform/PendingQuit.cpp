#include "platform/PendingQuit.h"

#include <SDL/SDL.h>

#include "platform/EventPostOnce.h"
#include "platform/QuitWatchdog.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may write it.
std::atomic<bool> gRaised(false);
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "a signal handler sets the request");

// The game's own request, until the main loop reads a quit: asked, and
// noted for want of room. Main thread only.
bool gGameQuitAsked = false;
bool gGameQuitUnqueued = false;

// The mark of the game's own quit event, in a field a quit does not use
// (SDL's queue keeps the whole event).
constexpr int kGamesQuitMark = 0x54564B51;

}  // namespace

void PendingQuit::Raise() { gRaised.store(true); }

bool PendingQuit::IsRaised() { return gRaised.load(); }

bool PendingQuit::Take() {
  bool games = gGameQuitUnqueued;
  gGameQuitUnqueued = false;
  return gRaised.exchange(false) || games;
}

void PendingQuit::Post() {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  quit.user.code = kGamesQuitMark;
  // One quit waiting says all that more would: a game asking without end
  // takes one slot of the queue.
  gGameQuitAsked = true;
  switch (PostEventOnce(quit)) {
    case EventPost::kPosted:
    case EventPost::kAlreadyQueued:
      break;
    case EventPost::kQueueFull:
      gGameQuitUnqueued = true;
      break;
  }
}

bool PendingQuit::IsGamesQuit(const SDL_Event& event) {
  return event.type == SDL_QUIT && event.user.code == kGamesQuitMark;
}

void PendingQuit::NoteRead() {
  bool games = gGameQuitAsked;
  gGameQuitAsked = false;
  gGameQuitUnqueued = false;
  if (games) QuitWatchdog::ArmForTheGame();
}
