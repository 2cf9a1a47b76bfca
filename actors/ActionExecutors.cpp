// The built-in actions: each finds its targets (ActionTargets) and applies
// one actor operation to each. Action records and scripts call the same
// functions, so any text may arrive as a name and every argument is
// checked here.
#include "actors/ActionExecutors.h"

#include <cmath>
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionGameLink.h"
#include "actors/ActionTargets.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/Actor.h"
#include "actors/stTimer.h"
#include "interpreter/script_embedding.h"
#include "platform/PendingQuit.h"
#include "sprite/KrImage.h"

namespace {

constexpr int kFullVolume = 128;
constexpr int kFullPan = 255;
constexpr double kDepthScale = 60000.0;

// Default rules. Found() is the same with the result set to kFound and serves Change Z Depth,
// Event Enable, To Anterior Position and Move To.
TargetRules Applied() { return TargetRules(); }

TargetRules Found() {
  TargetRules rules;
  rules.result = TargetResult::kFound;
  return rules;
}

// A volume of 0..1 in the mixer's units; out of range (or not a number)
// clamped to the range.
int VolumeUnits(double volume) {
  // The negated test also catches NaN. Example: 0.5 gives 64, 1.7 gives 128 and -0.2 gives 0.
  if (!(volume > 0)) return 0;
  if (volume > 1) return kFullVolume;
  return int(volume * kFullVolume);
}

// Keeps pan within -255..255. Example: 300 becomes 255.
int ClampPan(int pan) { return pan < -kFullPan ? -kFullPan : (pan > kFullPan ? kFullPan : pan); }

// The image depth of a Change Z Depth value (0..1 maps to 0..60000).
int ImageDepth(double depth) {
  double scaled = depth * kDepthScale;
  // NaN is the only value that is unequal to itself, and it gives 0. Values beyond the int range
  // saturate. Example: 0.5 gives 30000.
  if (!(scaled == scaled)) return 0;
  if (scaled > 2147483647.0) return 2147483647;
  if (scaled < -2147483648.0) return -2147483647 - 1;
  return int(scaled);
}

// The three states the direction change accepts. Change Animation also takes 8.
bool IsAnimationState(int state) { return state == 4 || state == 5 || state == 6; }

// Event Enable and Disable take all events (-1) or exactly one bit that an
// action may switch (mouse move and actor message may not be).
bool IsSwitchableMask(int mask) {
  if (mask == -1) return true;
  uint32_t bits = uint32_t(mask);
  // bits & (bits-1) is zero only when a single bit is set. Example: 6 & 5 = 4, so mask 6 is
  // refused. The -1 case was taken before this test.
  if (bits == 0 || (bits & (bits - 1)) != 0) return false;
  return bits <= kMaskMoveFinish && bits != kMaskMouseMove && bits != kMaskActorMessage;
}

}  // namespace

int ExecChangeAnimation(const char* target, const char* animationName, int state) {
  // State 8 is accepted here alone. The state is set before the animation, and the animation's
  // second argument is true only for state 8.
  if (!target || !animationName || !(IsAnimationState(state) || state == 8)) return 0;
  struct Args {
    const char* name;
    int state;
  } args{animationName, state};
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    Args* a = static_cast<Args*>(context);
    actor->SetAnimationState(a->state);
    actor->SetAnimation(tvkString(a->name), a->state == 8);
  }, &args);
}

int ExecChangeAnimationDirection(const char* target, int state) {
  if (!IsAnimationState(state)) return 0;
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    actor->SetAnimationState(*static_cast<int*>(context));
  }, &state);
}

int ExecChangePath(const char* target, const char* pathName, int axis) {
  // Only axes 0 to 2 are accepted.
  if (!pathName || axis < 0 || axis > 2) return 0;
  struct Args {
    const char* name;
    int axis;
  } args{pathName, axis};
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    Args* a = static_cast<Args*>(context);
    actor->SetPath(tvkString(a->name), a->axis);
  }, &args);
}

int ExecCollisionState(const char* target, unsigned char enable) {
  // Any nonzero byte counts as enabled.
  bool on = enable != 0;
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    actor->SetCollisionState(*static_cast<bool*>(context));
  }, &on);
}

int ExecChangeTransparency(const char* target, double transparency) {
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    actor->SetTransparency(*static_cast<double*>(context));
  }, &transparency);
}

namespace {

struct ParentChange {
  const char* parentName;
  Actor* eventActor;
};

// The parent a Change Parent gives actor; false leaves actor unchanged.
bool NewParentFor(Actor* actor, const ParentChange& change, Actor** parent) {
  // Parent and Creator are told apart by the first letter. A parent that is the root counts as
  // none, and a candidate that is missing, is the actor itself or is invalid leaves the actor
  // unchanged. Any other name is looked up, and a name that finds no actor still returns true with
  // a null parent.
  ActorHost* controller = TheActorHost();
  const char* name = change.parentName;
  Actor* eventActor = change.eventActor;
  if (strcmp(name, "Event Actor") == 0) {
    *parent = eventActor;
  } else if (strcmp(name, "Collide Actor") == 0) {
    *parent = LiveCollideActor();
  } else if (strcmp(name, "Parent Actor") == 0 || strcmp(name, "Creator Actor") == 0) {
    Actor* candidate = nullptr;
    if (eventActor) {
      candidate = name[0] == 'P' ? eventActor->GetParent() : eventActor->GetCreator();
      if (name[0] == 'P' && candidate == ActorServices::RootActor()) candidate = nullptr;
    }
    if (!candidate || candidate == actor || !controller->IsValidActor(candidate)) return false;
    *parent = candidate;
  } else {
    *parent = LookUpActor(name, true);
  }
  return true;
}

}  // namespace

int ExecChangeParent(const char* target, const char* parentName) {
  if (!target || !parentName || !TheActorHost()) return 0;
  // Fails before any target is walked when there is no live collide actor to become the parent.
  if (strcmp(parentName, "Collide Actor") == 0 && !LiveCollideActor()) return 0;
  ParentChange change{parentName, LiveEventActor()};
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    Actor* parent = nullptr;
    if (NewParentFor(actor, *static_cast<ParentChange*>(context), &parent)) actor->SetParent(parent);
  }, &change);
}

int ExecChangeCursor(const char* target, const char* imageName, int framesAcross, int framesDown,
                     int hotSpotX, int hotSpotY) {
  if (!imageName) return 0;
  struct Args {
    const char* image;
    int across, down, x, y;
  } args{imageName, framesAcross, framesDown, hotSpotX, hotSpotY};
  TargetRules rules;
  rules.knowsCollideActor = false;
  return ForEachTarget(target, rules, [](Actor* actor, void* context) {
    Args* a = static_cast<Args*>(context);
    actor->SetCursor(tvkString(a->image), a->across, a->down, a->x, a->y);
  }, &args);
}

namespace {

struct TimerRequest {
  const char* name;
  int interval;
  int count;
  int type;
  int minimum;
};

// One timer of a name per actor: the Action's key of the name and the
// actor tells whether it runs already.
void StartTimer(Actor* actor, void* context) {
  // Starts one timer of a name per actor and skips actors whose key is already present. An id of 0
  // means no timer was made, and then neither map is touched.
  const TimerRequest* request = static_cast<const TimerRequest*>(context);
  Action* action = actor->GetAction();
  if (!action) return;
  tvkString key = Action::TimerKey(request->name, actor);
  if (action->GetTimerIdsByKey().Find(key)) return;
  tvkTimerID id = actor->CreateTimer(request->interval, request->count, request->type,
                                     request->minimum);
  if (!id) return;
  stTimerEvent event = {};
  // The stored name is cut to its field exactly as the key cuts it, so the
  // key rebuilt from it when the timer ends is the key added here.
  strncpy(event.name, request->name, sizeof event.name - 1);
  // What the callback answers while timer events are disabled: the timer
  // goes on (a 0 would stop it).
  event.keepRunning = request->interval > 0 ? uint32_t(request->interval) : 1;
  action->GetTimersById().Add(id, event);
  action->GetTimerIdsByKey().Add(key, id);
}

}  // namespace

int ExecCreateTimer(const char* target, const char* timerName, int interval) {
  ActorHost* controller = TheActorHost();
  if (!target || !timerName || !controller) return 0;
  // Forever and regular with minimum 0 are the defaults. Settings the host defines for the timer
  // name replace them.
  TimerRequest request{timerName, interval, stTimer::kForever, stTimer::kRegular, 0};
  ActorTimerSettings defined{};
  if (controller->TimerSettingsFor(tvkString(timerName), &defined)) {
    request.minimum = defined.minimum;
    request.count = defined.repeatCount;
    request.type = defined.type;
  }
  return ForEachTarget(target, Applied(), StartTimer, &request);
}

// Works only on the event actor's timer of that name. It returns 1 even when there is no action or
// no such timer; only a null name gives 0. The timer is removed from the actor before the maps are
// cleared.
int ExecDestroyTimer(const char* timerName) {
  if (!timerName) return 0;
  Actor* eventActor = LiveEventActor();
  Action* action = eventActor ? eventActor->GetAction() : nullptr;
  if (!action) return 1;
  tvkString key = Action::TimerKey(timerName, eventActor);
  tvkTimerID* found = action->GetTimerIdsByKey().Find(key);
  if (!found) return 1;
  tvkTimerID id = *found;
  if (stTimer* timer = eventActor->FindTimer(id)) eventActor->RemoveTimer(timer);
  ActionRemoveTimer(id);
  action->GetTimerIdsByKey().Remove(key);
  action->GetTimersById().Remove(id);
  return 1;
}

int ExecDestroyActor(const char* target) {
  TargetRules rules;
  rules.forDestruction = true;
  return ForEachTarget(target, rules, [](Actor* actor, void*) {
    // The actor is hidden and marked removed under its clone name before its destruction is
    // requested.
    actor->GetImage()->SetVisible(0, -1);
    if (ActorHost* controller = TheActorHost()) controller->MarkActorRemoved(actor->GetCloneName());
    Actor::RequestDestroy(actor, actor, kMessageDestroyActor, kMessageDestroyActor);
  }, nullptr);
}

int ExecPlaySound(const char* fileName, double volume, int loops, int16_t pan) {
  ActorHost* controller = TheActorHost();
  if (!fileName || !controller) return 0;
  // Sound uses priority 0 and a clamped pan; music below passes its priority and a pan of 0.
  return controller->PlayAudio(false, fileName, VolumeUnits(volume), loops, 0, ClampPan(pan));
}

int ExecPlayMusic(const char* fileName, double volume, int loops, int priority) {
  ActorHost* controller = TheActorHost();
  if (!fileName || !controller) return 0;
  return controller->PlayAudio(true, fileName, VolumeUnits(volume), loops, priority, 0);
}

int ExecVisibilityState(const char* target, unsigned char state) {
  // The byte is widened to int so the callback reads an int through the context pointer.
  int visible = state;
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    actor->SetVisibility(*static_cast<int*>(context));
  }, &visible);
}

int ExecFollowMouse(const char* target, int axis) {
  // Axes 0 to 3 are accepted, one more than Change Path allows.
  if (axis < 0 || axis > 3) return 0;
  return ForEachTarget(target, Applied(), [](Actor* actor, void* context) {
    actor->SetFollowMouse(*static_cast<int*>(context));
  }, &axis);
}

int ExecChangeZDepth(const char* target, double depth) {
  // The depth is scaled once, before the walk, and each target receives the same value.
  int imageDepth = ImageDepth(depth);
  return ForEachTarget(target, Found(), [](Actor* actor, void* context) {
    actor->GetImage()->SetDepth(*static_cast<int*>(context));
  }, &imageDepth);
}

namespace {

struct MaskChange {
  uint32_t bits;
  bool on;
};

int SwitchEvents(const char* target, int mask, bool on) {
  // A refused mask returns 0 before any target is walked.
  if (!IsSwitchableMask(mask)) return 0;
  MaskChange change{uint32_t(mask), on};
  return ForEachTarget(target, Found(), [](Actor* actor, void* context) {
    MaskChange* c = static_cast<MaskChange*>(context);
    actor->SetEventMask(c->bits, c->on);
  }, &change);
}

}  // namespace

int ExecEventEnable(const char* target, int mask) { return SwitchEvents(target, mask, true); }

int ExecEventDisable(const char* target, int mask) { return SwitchEvents(target, mask, false); }

int ExecToAnteriorPosition(const char* target) {
  return ForEachTarget(target, Found(), [](Actor* actor, void*) { actor->RestorePreviousPosition(); },
                       nullptr);
}

// The last two arguments are ignored.
int ExecMoveTo(const char* target, double x, double y, double velocity, const char* relativeTo,
               const char*, int) {
  struct Args {
    double x, y, velocity;
    const char* relativeTo;
  } args{x, y, velocity, relativeTo};
  return ForEachTarget(target, Found(), [](Actor* actor, void* context) {
    Args* a = static_cast<Args*>(context);
    actor->MoveTo(a->x, a->y, a->velocity, a->relativeTo);
  }, &args);
}

int ExecSendActivationEvent(const char* receiverCloneName) {
  // The receiver is looked up as a clone name. The live event actor, which may be null, is passed
  // as the sender.
  Actor* receiver = LookUpActor(receiverCloneName, true);
  if (!receiver) return 0;
  receiver->OnActivationEvent(LiveEventActor());
  return 1;
}

// Counts the running actors listed under a name, and the work charged covers every clone visited,
// not only the running ones. A name not listed counts 0, unless it contains a dot, in which case a
// single clone looked up by clone name counts 1.
int ExecActorCount(const char* name) {
  if (!name) return 0;
  if (GlSList<Actor*>* list = ActorsByName().Find(name)) {
    int running = 0, visited = 0;
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next(), ++visited)
      if (it.Current()->IsRunning()) ++running;
    // Counted by a script every turn over thousands of clones: work.
    interp_builtin_work(uint64_t(visited) * interp_work_per_actor);
    return running;
  }
  if (!strchr(name, '.')) return 0;
  return LookUpActor(name, true) ? 1 : 0;
}

int ExecExitGame() {
  // A quit waiting already ends the game as a second would.
  PendingQuit::Post();
  return 1;
}

// Only requests the load, and returns 1 once it is requested.
int ExecLoadGame(const char* path) {
  ActorHost* controller = TheActorHost();
  if (!path || !controller) return 0;
  controller->RequestLoadGame(path);
  return 1;
}

