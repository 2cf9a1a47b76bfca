#include "game/TimerList.h"

#include <unordered_set>

#include "foundation/MemoryPolicy.h"
#include "game/GameClock.h"
#include "platform/tvkLog.h"

struct tvkTimer {
  uint32_t interval;
  tvkTimerCallback callback;
  void* param;
  uint32_t lastRun;  // game time of the last run (creation time at first)
  tvkTimer* next;
  tvkTimer* previous;  // lets a removal unlink without walking the list
};

namespace {

tvkTimer* gHead = nullptr;
int gCount = 0;
// The records in the list, so that a removal tells a timer in the list from
// one that is not without walking the list.
std::unordered_set<tvkTimer*>& LiveTimers() {
  static std::unordered_set<tvkTimer*>* live = new std::unordered_set<tvkTimer*>;
  return *live;
}
// Set by every add and remove; a walk that sees it set after a callback
// stops, since its saved successor may be gone.
bool gListChanged = false;
// The timer whose callback runs, and whether that callback removed it. The
// walk asks this instead of comparing addresses: a timer removed and another
// added in one callback may reuse the freed record's address.
tvkTimer* gRunning = nullptr;
bool gRunningRemoved = false;
// No timer is due before this game time: a lower bound of every timer's
// next due time, so that the main loop's passes between frames skip the
// walk while nothing is due. Adds lower it; a whole walk sets it exactly; a
// walk cut short (or anything unsure) sets it to 0, which forces a walk.
uint64_t gNothingDueBefore = 0;

constexpr uint64_t kNeverDue = UINT64_MAX;

// The game time at which a timer is next due (never for an interval of 0).
uint64_t DueTime(const tvkTimer* timer) {
  return timer->interval == 0 ? kNeverDue : uint64_t(timer->lastRun) + timer->interval;
}

// At least the interval has passed; an interval of 0 is never due.
bool IsDue(const tvkTimer* timer, uint32_t now) {
  return timer->lastRun < now && now - timer->lastRun > timer->interval - 1;
}

void Unlink(tvkTimer* timer) {
  if (timer->previous)
    timer->previous->next = timer->next;
  else
    gHead = timer->next;
  if (timer->next) timer->next->previous = timer->previous;
  LiveTimers().erase(timer);
  MemFree(timer);
  --gCount;
}

}  // namespace

tvkTimerID tvkAddTimer(uint32_t interval, tvkTimerCallback callback, void* param) {
  tvkTimer* timer = static_cast<tvkTimer*>(MemAlloc(sizeof(tvkTimer)));
  if (!timer) {
    tvkLog(TVK_LOG_WARNING, "GAME", "no memory for a timer of %u ms", interval);
    return nullptr;
  }
  timer->interval = interval;
  timer->callback = callback;
  timer->param = param;
  timer->lastRun = tvkGetTicks();
  LiveTimers().insert(timer);
  timer->next = gHead;
  timer->previous = nullptr;
  if (gHead) gHead->previous = timer;
  gHead = timer;
  ++gCount;
  gListChanged = true;
  if (DueTime(timer) < gNothingDueBefore) gNothingDueBefore = DueTime(timer);
  return timer;
}

bool tvkRemoveTimer(tvkTimerID id) {
  if (!id || !LiveTimers().count(id)) return false;
  if (id == gRunning) gRunningRemoved = true;
  Unlink(id);
  gListChanged = true;
  return true;
}

bool tvkRunDueTimers() {
  uint32_t now = tvkGetTicks();
  if (now < gNothingDueBefore) return false;
  bool ran = false;
  uint64_t earliest = kNeverDue;
  for (tvkTimer* timer = gHead; timer;) {
    tvkTimer* next = timer->next;
    if (!IsDue(timer, now)) {
      if (DueTime(timer) < earliest) earliest = DueTime(timer);
      timer = next;
      continue;
    }
    timer->lastRun = now;
    gListChanged = false;
    gRunning = timer;
    gRunningRemoved = false;
    uint32_t result = timer->callback(timer->interval, timer->param);
    gRunning = nullptr;
    ran = true;
    if (gListChanged) {
      // The list changed under the callback: keep the new interval when the
      // timer is still there, and leave the rest for a later pass.
      if (!gRunningRemoved && result != 0) timer->interval = result;
      gNothingDueBefore = 0;
      return ran;
    }
    if (result != 0) {
      timer->interval = result;
      if (DueTime(timer) < earliest) earliest = DueTime(timer);
    } else {
      Unlink(timer);
    }
    timer = next;
  }
  gNothingDueBefore = earliest;
  return ran;
}

int tvkTimerCount() { return gCount; }

void tvkRemoveAllTimers() {
  while (gHead) {
    if (gHead == gRunning) gRunningRemoved = true;
    Unlink(gHead);
  }
  gListChanged = true;
}
