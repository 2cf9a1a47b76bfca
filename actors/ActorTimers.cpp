// Actor: the actor's timers. Each is an stTimer in the actor's set, carried
// by a system timer of the controller's timer list whose callback is
// TimerCallback.
#include <algorithm>
#include <functional>

#include "actors/Action.h"
#include "actors/ActionGameLink.h"
#include "actors/Actor.h"
#include "actors/stTimer.h"

tvkTimer* Actor::CreateTimer(int interval, int count, int type, int minimum) {
  stTimer* timer = new stTimer;
  timer->owner = this;
  timer->interval = interval;
  timer->count = count;
  timer->type = static_cast<int8_t>(type);
  timer->minimum = minimum;
  // The timer list never runs a timer of delay 0: the first firing comes
  // after at least 1 ms.
  uint32_t firstDelay = timer->NextDelay();
  if (firstDelay == 0) firstDelay = 1;
  timer->timerId = ActionAddTimer(firstDelay, TimerCallback, timer);
  if (!timer->timerId) {
    delete timer;
    return nullptr;
  }
  // An id is the address of the list's record: one the list freed under a
  // timer still held here (the whole list emptied) may come back, and the
  // timer it named runs no more.
  if (stTimer** stale = timers.Find(timer->timerId)) {
    if (stTimer::IsLive(*stale)) delete *stale;
  }
  timers.Add(timer->timerId, timer);
  return timer->timerId;
}

void Actor::RemoveTimer(stTimer* timer) {
  if (!stTimer::IsLive(timer)) return;
  stTimer** held = timers.Find(timer->timerId);
  if (held && *held == timer) timers.Remove(timer->timerId);
  delete timer;
}

stTimer* Actor::FindTimer(tvkTimer* id) {
  if (!id) return nullptr;
  stTimer** held = timers.Find(id);
  return held ? *held : nullptr;
}

// The actor goes: every timer stops, and its Action forgets it.
void Actor::ReleaseTimers() {
  // Sized once: a game may have made millions of timers on one actor.
  GlGrowArray<stTimer*> running;
  running.SetCount(timers.numItems);
  int count = 0;
  GlMapIterator<tvkTimer*, stTimer*, GlPointerHash<tvkTimer*> > it(timers);
  for (it.Begin(); !it.Done(); it.Next()) running[count++] = it.Value();
  timers.Clear();
  // In the order they lie in memory (about the order they were made, with
  // their list records and map entries beside them): the map's order is
  // scattered, and freeing hundreds of megabytes in a scattered order
  // misses the caches at nearly every record.
  std::sort(running.Items(), running.Items() + count, std::less<stTimer*>());
  for (int i = 0; i < running.Count(); ++i) {
    stTimer* timer = running[i];
    if (timer->timerId) ActionRemoveTimer(timer->timerId);
    Action::RemoveTimer(action, this, timer->timerId);
    if (stTimer::IsLive(timer)) delete timer;
  }
}
