#include "game/EventIntake.h"

#include "game/GameControl.h"
#include "game/KeptWindowEvents.h"
#include "platform/PendingQuit.h"
#include "platform/QuitWatchdog.h"

namespace {

// SDL 1.2's queue holds one event fewer than its 128 places.
constexpr int kQueuePlaces = 128;

int QueuedEventCount() {
  SDL_Event queued[kQueuePlaces];
  int count = SDL_PeepEvents(queued, kQueuePlaces, SDL_PEEKEVENT, SDL_ALLEVENTS);
  return count < 0 ? 0 : count;
}

bool IsQuittingKeyPress(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return false;
  GameControl* controller = TheGameControl();
  return controller && controller->QuitsOnKeyPress(event.key.keysym.sym);
}

}  // namespace

void EventIntake::Install() {
  KeptWindowEvents::Clear();
  SDL_SetEventFilter(Admit);
}

int EventIntake::Admit(const SDL_Event* event) {
  if (event->type == SDL_QUIT) {
    // The window's close button: a quit from outside the game.
    PendingQuit::Raise();
    QuitWatchdog::Arm();
    return 1;
  }
  if (KeptWindowEvents::ChangesGameState(*event)) {
    if (!KeptWindowEvents::KeepsKindOf(*event) && QueuedEventCount() < kQueuePlaces - 1) return 1;
    KeptWindowEvents::Keep(*event);
    return 0;
  }
  if (IsQuittingKeyPress(*event)) return 1;
  int mark = event->type == SDL_MOUSEMOTION ? kMotionMark : kInputMark;
  return QueuedEventCount() < mark ? 1 : 0;
}
