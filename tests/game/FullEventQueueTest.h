// For the main-loop tests that fill SDL's event queue: events pushed past
// the event filter as the player pushes its own, events from SDL's own
// sources that the filter sees first, and the count of what waits.
#ifndef TVK_TESTS_GAME_FULLEVENTQUEUETEST_H
#define TVK_TESTS_GAME_FULLEVENTQUEUETEST_H

#include <SDL/SDL.h>

#include "game/EventIntake.h"
#include "game/MainLoop.h"
#include "tests/game/MainLoopTestSupport.h"

class FullEventQueueTest : public EventQueueTest {
 protected:
  // Fills the queue with events the game has no handler for (those the
  // player posts to itself are pushed past the filter, as these are); the
  // number it took.
  static int FillQueue() {
    SDL_Event filler = {};
    filler.type = kOutsideTextEvent;
    int pushed = 0;
    while (pushed < 1000 && SDL_PushEvent(&filler) == 0) ++pushed;
    return pushed;
  }
  static int QueuedCount() {
    SDL_Event queued[128];
    return SDL_PeepEvents(queued, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
  }
  // An event from one of SDL's own sources: queued when the filter takes it.
  static bool FromSdlSource(SDL_Event event) {
    if (!EventIntake::Admit(&event)) return false;
    return SDL_PushEvent(&event) == 0;
  }
};

#endif
