#include "game/MainLoop.h"

#include "game/KeyCodes.h"
#include "game/TimerList.h"
#include "game/FramePacer.h"
#include "game/EventIntake.h"
#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "game/KeptWindowEvents.h"
#include "platform/ClockHooks.h"
#include "platform/PendingQuit.h"

namespace {

// Position of the last mouse-motion event passed on.
int gLastMouseX = -1;
int gLastMouseY = -1;

// SDL 1.2's queue holds one event fewer than its 128 places.
constexpr int kQueuePlaces = 128;

// One pass of pumping: SDL's own sources (with the window events kept for
// lack of room), then the handheld's buttons; music
// that must play again is started here too.
void PumpEvents() {
  EventIntake::Pump();
  KeptWindowEvents::Requeue();
  TheHandheldButtons().Poll();
  if (GameControl* controller = TheGameControl()) controller->ServiceMusic();
}

// Under a virtual clock the loop paces frames itself.
void StepVirtualPacing() {
  if (!CurrentClockHooks().virtualTime) return;
  if (GameControl* controller = TheGameControl()) controller->framePacer.Step(SystemTicks());
}

bool IsRepeatedMotion(const SDL_Event& event) {
  if (event.type != SDL_MOUSEMOTION) return false;
  if (event.motion.x == gLastMouseX && event.motion.y == gLastMouseY) return true;
  gLastMouseX = event.motion.x;
  gLastMouseY = event.motion.y;
  return false;
}

// The pending quit, which needs no room in the queue, comes before the
// queued events; quits queued meanwhile are the same request and go with it.
bool TakePendingQuit(SDL_Event* event) {
  if (!PendingQuit::Take()) return false;
  SDL_Event queuedQuits[kQueuePlaces];
  SDL_PeepEvents(queuedQuits, kQueuePlaces, SDL_GETEVENT, SDL_QUITMASK);
  *event = SDL_Event();
  event->type = SDL_QUIT;
  return true;
}

}  // namespace

int WaitForEventOrFrame(SDL_Event* event) {
  for (;;) {
    // Known before pumping, which can take long under a flood of input.
    if (TakePendingQuit(event)) return 1;
    PumpEvents();
    if (TakePendingQuit(event)) return 1;
    int got = SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
    if (got == 1) return 1;
    if (got < 0) return 0;
    // A timer that ran took time of its own: no sleep this pass.
    if (!tvkRunDueTimers()) ClockDelay(1);
    StepVirtualPacing();
    if (IsFrameDue()) {
      // Only the type byte: the frame step reads nothing else.
      event->type = kFrameEvent;
      return 1;
    }
  }
}

int RunMainLoopStep() {
  SDL_Event event;
  if (!WaitForEventOrFrame(&event)) return 0;
  // The game's own quit is over once read here, where the last resort
  // starts to count for it.
  if (event.type == SDL_QUIT) PendingQuit::NoteRead();
  if (IsRepeatedMotion(event)) return 1;
  tvkTakeKeyEvent(event);
  GameControl* controller = TheGameControl();
  if (!controller) return 0;
  return controller->HandleEvent(event) ? 1 : 0;
}

void ResetMainLoop() {
  gLastMouseX = -1;
  gLastMouseY = -1;
}
