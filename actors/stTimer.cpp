// Actor timers: the live set and the callback every actor timer runs.
#include "actors/stTimer.h"

#include "actors/Action.h"
#include "actors/ActionGameLink.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/RandomDouble.h"
#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"

namespace {

typedef GlMap<const stTimer*, char, GlPointerHash<const stTimer*> > LiveTimerSet;

LiveTimerSet& LiveTimers() {
  static LiveTimerSet* live = new LiveTimerSet(64, 60);
  return *live;
}

// The game's frame period in milliseconds, the shortest delay a timer
// answers after its first firing.
uint32_t OneFrame() {
  ActorHost* controller = TheActorHost();
  int fps = controller ? controller->FrameRate() : 30;
  if (fps < 1) fps = 1;
  return static_cast<uint32_t>(1000.0 / fps);
}

// Ends a timer from its own callback: the Action forgets its id, the system
// timer goes and the owner deletes the timer.
void EndTimer(stTimer* timer) {
  Actor* owner = timer->owner;
  tvkTimerID id = timer->timerId;
  if (owner) Action::RemoveTimer(owner->GetAction(), owner, id);
  if (id) ActionRemoveTimer(id);
  if (owner) {
    owner->RemoveTimer(timer);
  } else {
    delete timer;
  }
}

}  // namespace

stTimer::stTimer()
    : owner(nullptr), timerId(nullptr), interval(0), minimum(0), count(kForever), type(kRegular) {
  LiveTimers().Add(this, 1);
}

stTimer::~stTimer() { LiveTimers().Remove(this); }

bool stTimer::IsLive(const stTimer* timer) { return timer && LiveTimers().Find(timer) != nullptr; }

int stTimer::LiveCount() { return int(LiveTimers().numItems); }

uint32_t stTimer::NextDelay() const {
  int fixed = interval < 0 ? 0 : interval;
  if (type != kRandom) return uint32_t(fixed);
  int low = minimum < 0 ? 0 : minimum;
  // An interval below the minimum would make a negative span: the minimum
  // is the delay then, never a wrapped 49-day one.
  if (fixed <= low) return uint32_t(low);
  return uint32_t(low + int(RandomDouble(double(fixed - low))));
}

uint32_t TimerCallback(uint32_t, void* param) {
  stTimer* timer = static_cast<stTimer*>(param);
  if (!stTimer::IsLive(timer)) return 0;
  uint32_t frame = OneFrame();
  uint32_t next = timer->NextDelay();
  Actor* owner = timer->owner;
  if (owner && owner->IsActive()) {
    uint32_t keep = owner->OnTimer(timer);
    if (stTimer::IsLive(timer) && timer->count != stTimer::kForever) {
      if (timer->count > 1) {
        --timer->count;
      } else {
        EndTimer(timer);
        return 0;
      }
    }
    if (!keep && stTimer::IsLive(timer)) {
      EndTimer(timer);
      return 0;
    }
  }
  // Ended by its own event (Destroy Timer, the owner destroyed): its system
  // timer is gone already.
  if (!stTimer::IsLive(timer)) return 0;
  // A timer that goes on never answers 0 (that would stop the system timer
  // behind the Action's back, and its name could never be started again).
  return next < frame ? frame : next;
}
