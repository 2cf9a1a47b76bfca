// The synchronous timer list: actor timers are records in one list that the
// main loop runs whenever the event queue is empty (tvkRunDueTimers). No
// timer thread exists; every callback runs on the main thread, and every
// list operation happens there.
//
// Invariants of a walk: a timer runs at most once per walk; a callback that
// adds or removes any timer ends the walk (the remaining due timers run on a
// later pass); a removed timer never runs again.
#ifndef TVK_GAME_TIMERLIST_H
#define TVK_GAME_TIMERLIST_H

#include <cstdint>

// A callback gets its interval and parameter and returns the next interval;
// 0 removes the timer.
typedef uint32_t (*tvkTimerCallback)(uint32_t interval, void* param);

struct tvkTimer;
typedef tvkTimer* tvkTimerID;

// Adds a timer at the head of the list, first due `interval` ms of game time
// from now (an interval of 0 is never due). Null when no memory is left.
tvkTimerID tvkAddTimer(uint32_t interval, tvkTimerCallback callback, void* param);
// Removes and frees the timer in constant time; false when it is not in the
// list.
bool tvkRemoveTimer(tvkTimerID id);
// Runs every due timer once (see the invariants); true when any callback
// ran.
bool tvkRunDueTimers();

// The number of timers in the list.
int tvkTimerCount();
// Removes every timer (tests, shutdown).
void tvkRemoveAllTimers();

#endif
