#include "game/MainLoop.h"

#include "game/KeyCodes.h"
#include "game/TimerList.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "platform/ClockHooks.h"
#include "platform/TextArtQuitSignals.h"

namespace {

// Position of the last mouse-motion event passed on.
int gLastMouseX = -1;
int gLastMouseY = -1;

// One pass of pumping: SDL's own sources, then the handheld's buttons and
// the quit signals of a game drawn as text art; music that must play again
// is started here too.
void PumpEvents() {
  SDL_PumpEvents();
  TheHandheldButtons().Poll();
  TheTextArtQuitSignals().Poll();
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

}  // namespace

int WaitForEventOrFrame(SDL_Event* event) {
  for (;;) {
    PumpEvents();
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
  if (IsRepeatedMotion(event)) return 1;
  tvkRecordKeyEvent(event);
  GameControl* controller = TheGameControl();
  if (!controller) return 0;
  return controller->HandleEvent(event) ? 1 : 0;
}

void ResetMainLoop() {
  gLastMouseX = -1;
  gLastMouseY = -1;
}
