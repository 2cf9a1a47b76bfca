// stTimer: one running actor timer, the parameter of its system timer.
// Every stTimer that exists is in a process-wide set of live timers, so a
// callback handed a pointer whose timer was deleted meanwhile can tell and
// stop, instead of touching freed memory.
#ifndef TVK_ACTORS_STTIMER_H
#define TVK_ACTORS_STTIMER_H

#include <cstdint>

#include "actors/ActorGameHooks.h"

class Actor;

struct stTimer {
  enum { kRandom = 1, kRegular = 2 };
  static constexpr int kForever = -10;

  // Type regular, interval 0, count forever, minimum 0, no owner, no id;
  // entered in the live set.
  stTimer();
  // Leaves the live set.
  virtual ~stTimer();
  stTimer(const stTimer&) = delete;
  stTimer& operator=(const stTimer&) = delete;

  static bool IsLive(const stTimer* timer);
  static int LiveCount();

  // The delay before the next firing: the interval, or for a random timer a
  // draw between the minimum and the interval (the minimum when the
  // interval is below it).
  uint32_t NextDelay() const;

  Actor* owner;
  tvkTimerID timerId;
  int interval;  // milliseconds; the maximum of a random timer
  int minimum;   // milliseconds; random timers only
  int count;     // firings left; kForever never runs out
  int8_t type;
};

// The system timer's callback: runs the owner's timer event when the owner
// is active, counts the firing down and answers the next delay (0 ends the
// timer), never less than one game frame. Main thread only.
uint32_t TimerCallback(uint32_t interval, void* param);

#endif
