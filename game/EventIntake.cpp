#include "game/EventIntake.h"

#include "game/GameControl.h"
#include "game/KeyCodes.h"
#include "game/KeptWindowEvents.h"
#include "platform/PendingQuit.h"
#include "platform/X11InputBacklog.h"
#include "platform/X11KeyRepeat.h"
#include "platform/QuitWatchdog.h"

namespace {

// Whether input is taken (see EventIntake.h).
enum class Intake { kTaking, kFull, kDraining };
Intake gIntake = Intake::kTaking;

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
  gIntake = Intake::kTaking;
  SDL_SetEventFilter(Admit);
  X11InputBacklog::Attach();
  X11KeyRepeat::LeaveOutRepeatReleases();
}

void EventIntake::Pump() {
  if (gIntake == Intake::kFull && QueuedEventCount() == 0) {
    gIntake = Intake::kDraining;
  } else if (gIntake == Intake::kDraining) {
    gIntake = Intake::kTaking;
  }
  X11InputBacklog::SetRefusing(gIntake != Intake::kTaking);
  X11InputBacklog::GiveBackDropped();
  SDL_PumpEvents();
  tvkFollowSdlKeyState();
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
  int queued = QueuedEventCount();
  // Emptied without a pump between (the main loop pumps before it looks
  // at the queue, and Pump moves on from kFull first).
  if (gIntake == Intake::kFull && queued == 0) {
    gIntake = Intake::kTaking;
    X11InputBacklog::SetRefusing(false);
  }
  if (gIntake != Intake::kTaking) return 0;
  int mark = event->type == SDL_MOUSEMOTION ? kMotionMark : kInputMark;
  if (queued < mark) return 1;
  gIntake = Intake::kFull;
  X11InputBacklog::HoldBack(*event);
  X11InputBacklog::SetRefusing(true);
  return 0;
}
