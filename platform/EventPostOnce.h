// Events the player posts to itself that stand for a state, not a happening:
// "a game is to be loaded", "quit", "outside text waits". One of them in the
// queue says all that another would, so a poster adds none while one waits.
// A script that asks for the same thing without end thus holds at most one
// slot of SDL's event queue (127 events), and input and quit requests still
// find room behind it.
#ifndef TVK_PLATFORM_EVENTPOSTONCE_H
#define TVK_PLATFORM_EVENTPOSTONCE_H

#include <SDL/SDL.h>

enum class EventPost {
  kPosted,         // the event is now at the end of the queue
  kAlreadyQueued,  // one of its type waits already; nothing was added
  kQueueFull,      // none waits and there is no room (or no queue)
};

// Posts the event unless one of the same type is queued (types from 32 on,
// which SDL cannot look for, are always posted). Main thread: the look and
// the push are two steps, so two threads posting one type at once may both
// add theirs.
EventPost PostEventOnce(const SDL_Event& event);

#endif
