// The player's main loop: one loop on the main thread takes SDL events one
// at a time and hands each to GameControl::HandleEvent. When no event waits
// it runs the due timers (or sleeps 1 ms) and, when the pacer raised a frame,
// makes a frame event (type 24). A queued event always wins over a due frame.
#ifndef TVK_GAME_MAINLOOP_H
#define TVK_GAME_MAINLOOP_H

#include <SDL/SDL.h>

// User event numbers (the SDL event type byte).
enum PlayerEventType : Uint8 {
  kFrameEvent = 24,        // a frame is due (only the type byte is written)
  kLoadGameEvent = 25,     // load the game file the controller names
  kResumeEvent = 30,       // resume a suspended game
  kOutsideTextEvent = 31,  // text from another process (desktop); no handler
  kPurgeMemoryEvent = 32,  // purge purgeable memory
};

// Fills event with the next event, real or a frame event: a pending quit
// (PendingQuit) first, then the queue's events, then a due frame. 1 with an
// event, 0 when the event queue reported an error.
int WaitForEventOrFrame(SDL_Event* event);

// One step: takes one event, drops a mouse motion that repeats the last
// position, records keys in the key state and hands the event to the
// controller. 0 ends the loop (the handler said so, or the queue failed).
int RunMainLoopStep();

// Forgets the last mouse position (a new run of the loop).
void ResetMainLoop();

#endif
