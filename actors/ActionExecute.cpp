// Running one record: the current event and collide actors around it,
// conditional blocks, deferral to the pending list, dispatch by action kind,
// Set Text, and the timer keys of the Action.
#include <cstdio>
#include <cstring>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActionActorLink.h"
#include "actors/ActionExecutors.h"
#include "actors/ActionScriptHooks.h"
#include "foundation/FixedPoint.h"
#include "foundation/GlGrowArray.h"
#include "sprite/KrImage.h"

namespace {

// One saved pair of current actors. PushEventActors stacks these and PopEventActors restores them.
struct stEventActors {
  Actor* eventActor;
  Actor* collideActor;
};

// The current pair read by GetEventActor, GetCollideActor, the coordinate conversions and the
// script and condition hooks called from here.
Actor* currentEventActor = nullptr;
Actor* currentCollideActor = nullptr;

// The stack of saved pairs. It is a function-local static, so it is built on first use.
GlGrowArray<stEventActors>& SavedEventActors() {
  static GlGrowArray<stEventActors> saved;
  return saved;
}

// Restores the current pair however Execute leaves.
class EventActorsScope {
 public:
  // Nested Execute calls, such as the members of a conditional block, each push the outer pair.
  // Every return path, early ones included, pops it again through the destructor.
  EventActorsScope(Actor* eventActor, Actor* collideActor) {
    Action::PushEventActors();
    currentEventActor = eventActor;
    currentCollideActor = collideActor;
  }
  ~EventActorsScope() { Action::PopEventActors(); }
  EventActorsScope(const EventActorsScope&) = delete;
  EventActorsScope& operator=(const EventActorsScope&) = delete;
};

// ---- Set Text ----------------------------------------------------------------

Actor* SpecialTarget(const char* target, Actor* eventActor, Actor* collideActor) {
  // Resolves the special target names. Any other name gives null, so the caller goes on to actor
  // names.
  if (strcmp(target, "Event Actor") == 0) return eventActor;
  if (strcmp(target, "Collide Actor") == 0) return collideActor;
  if (strcmp(target, "Parent Actor") == 0) return ActorParentUnlessRoot(eventActor);
  if (strcmp(target, "Creator Actor") == 0) return ActorCreator(eventActor);
  return nullptr;
}

// Whether an actor reached by the record gets its text (else none).
bool GetsText(const stAction* record, Actor* actor) {
  // An empty text string or a view actor means the actor's text is cleared rather than set.
  return record->params.setText.text[0] != 0 && !ActorIsView(actor);
}

struct stSetTextWalk {
  const stAction* record;
  GlGrowArray<stSetTextTarget>* out;
};

// Callback for ForEachActorNamed. Actors that are not running, and views, get no entry at all.
void CollectRunning(Actor* actor, void* context) {
  stSetTextWalk* walk = static_cast<stSetTextWalk*>(context);
  if (!ActorIsRunning(actor) || ActorIsView(actor)) return;
  walk->out->PushBack(stSetTextTarget{actor, GetsText(walk->record, actor)});
}

// All targets are gathered first and then changed. An actor with getsText false is passed a null
// record.
void RunSetText(stAction* record) {
  GlGrowArray<stSetTextTarget> targets;
  Action::CollectSetTextTargets(record, currentEventActor, currentCollideActor, &targets);
  for (int i = 0; i < targets.Count(); ++i) {
    ActorSetTextFromRecord(targets[i].actor, targets[i].getsText ? record : nullptr);
  }
}

}  // namespace

// Tries three ways in order and stops at the first that yields. First, a special name whose actor
// is live. Next, every running actor of that name, when ForEachActorNamed reports the name. Last,
// for a name containing a dot only, a single clone looked up by clone name.
void Action::CollectSetTextTargets(const stAction* record, Actor* eventActor, Actor* collideActor,
                                   GlGrowArray<stSetTextTarget>* out) {
  const char* target = record->target;
  Actor* actor = SpecialTarget(target, eventActor, collideActor);
  if (ActorIsLive(actor)) {
    out->PushBack(stSetTextTarget{actor, GetsText(record, actor)});
    return;
  }
  stSetTextWalk walk{record, out};
  if (ForEachActorNamed(target, CollectRunning, &walk)) return;
  if (!strchr(target, '.')) return;
  actor = ActorByCloneName(target);
  if (actor && !ActorIsView(actor)) out->PushBack(stSetTextTarget{actor, GetsText(record, actor)});
}

namespace {

// ---- Scripts -------------------------------------------------------------------

ActionRun RunScriptRecord(stAction* record) {
  // A missing hook, or a hook that reports it did not run, both give kScriptNotRun.
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  if (!hooks.runScript) return ActionRun::kScriptNotRun;
  bool ran = hooks.runScript(record->script, record->params.script.name, currentEventActor,
                             currentCollideActor);
  return ran ? ActionRun::kRan : ActionRun::kScriptNotRun;
}

// The block of a Conditional Action: the records after it in the chain,
// the first whatever its flag and kind, the rest while they carry the
// conditional flag and are not Conditional Actions themselves. A nested
// Conditional Action as the first record owns the flagged records after it,
// so the outer block ends with it (they run once, and only when the nested
// condition holds).
ActionRun RunConditionalBlock(stAction* record) {
  // A condition hook that is missing or fails gives kScriptNotRun, and a zero result counts as run
  // with the block skipped. Members are executed with runConditional true, so flagged records run,
  // and with fromPending false, so deferred members are queued. Example: C -> A(flag) -> B(flag)
  // -> D runs A and B and stops at D.
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  int result = 0;
  if (!hooks.runCondition ||
      !hooks.runCondition(record->params.script.name, currentEventActor, currentCollideActor,
                          &result)) {
    return ActionRun::kScriptNotRun;
  }
  if (result == 0) return ActionRun::kRan;
  Actor* eventActor = currentEventActor;
  Actor* collideActor = currentCollideActor;
  for (stAction* member = record->next; member;) {
    Action::Execute(member, eventActor, collideActor, true, false);
    if (member->actionKind == kActionConditionalAction) break;
    member = member->next;
    if (!member || member->actionKind == kActionConditionalAction || member->conditional == 0) break;
  }
  return ActionRun::kRan;
}

// ---- Dispatch by kind ------------------------------------------------------------

ActionRun Dispatch(stAction* record) {
  // Most kinds return kRan whatever their executor returns. Only scripts and conditional blocks
  // pass on a result of their own.
  const char* target = record->target;
  const stActionParams& p = record->params;
  switch (record->actionKind) {
    case kActionChangeAnimation:
      ExecChangeAnimation(target, p.changeAnimation.name, p.changeAnimation.state);
      break;
    case kActionChangeAnimationDirection:
      ExecChangeAnimationDirection(target, p.changeAnimation.state);
      break;
    case kActionChangePath:
      ExecChangePath(target, p.changePath.name, p.changePath.axis);
      break;
    case kActionCollisionState:
      ExecCollisionState(target, p.state.state);
      break;
    case kActionChangeTransparency:
      ExecChangeTransparency(target, p.transparency.transparency);
      break;
    case kActionChangeParent:
      ExecChangeParent(target, p.name.name);
      break;
    case kActionChangeCursor:
      ExecChangeCursor(target, p.cursor.imageName, p.cursor.framesAcross, p.cursor.framesDown,
                       p.cursor.hotSpotX, p.cursor.hotSpotY);
      break;
    case kActionCreateTimer:
      ExecCreateTimer(target, p.createTimer.name, int(p.createTimer.interval));
      break;
    case kActionDestroyTimer:
      ExecDestroyTimer(p.name.name);
      break;
    case kActionDestroyActor:
      ExecDestroyActor(p.name.name);
      break;
    case kActionCreateActor:
      ExecCreateActor(p.createActor.actorName, p.createActor.animationName,
                      p.createActor.parentName, p.createActor.pathName, record->createX,
                      record->createY, record->absolutePosition);
      break;
    case kActionPlayAudio:
      if (p.audio.music) {
        // The stored volume is divided by 128 and the executor multiplies back by its full volume.
        // Example: 64 becomes 0.5 and then 64 again.
        ExecPlayMusic(p.audio.fileName, p.audio.volume / 128.0, p.audio.loops, p.audio.priority);
      } else {
        ExecPlaySound(p.audio.fileName, p.audio.volume / 128.0, p.audio.loops, p.audio.pan);
      }
      break;
    case kActionVisibilityState:
      ExecVisibilityState(target, p.state.state);
      break;
    case kActionFollowMouse:
      ExecFollowMouse(target, p.followMouse.axis);
      break;
    case kActionScriptEditor:
      return RunScriptRecord(record);
    case kActionSetText:
      RunSetText(record);
      break;
    case kActionConditionalAction:
      return RunConditionalBlock(record);
    case kActionChangeZDepth:
      // This division is undone by the executor's multiplication by 60000 when the image depth is
      // set.
      ExecChangeZDepth(target, p.zDepth.depth / 60000.0);
      break;
    case kActionEventEnable:
      if (p.eventEnable.enable) {
        ExecEventEnable(target, int(p.eventEnable.mask));
      } else {
        ExecEventDisable(target, int(p.eventEnable.mask));
      }
      break;
    case kActionToAnteriorPosition:
      ExecToAnteriorPosition(target);
      break;
    case kActionMoveTo:
      ExecMoveTo(target, p.moveTo.x, p.moveTo.y, p.moveTo.velocity, p.moveTo.reference,
                 p.moveTo.reserved, p.moveTo.reservedValue);
      break;
    case kActionActivationEvent:
      // The event is sent only when the record's frameAnimation equals the current event actor's
      // clone name.
      if (strcmp(record->frameAnimation, ActorCloneName(currentEventActor)) == 0) {
        ExecSendActivationEvent(target);
      }
      break;
    case kActionPhysicalResponse:
      ExecPhysicalResponse(p.physicalResponse.moveType, p.physicalResponse.massType,
                           p.physicalResponse.eventMass, p.physicalResponse.collideMass,
                           p.physicalResponse.eventVelocityMultiplier,
                           p.physicalResponse.collideVelocityMultiplier);
      break;
    default:
      break;
  }
  return ActionRun::kRan;
}

}  // namespace

void Action::PushEventActors() {
  SavedEventActors().PushBack(stEventActors{currentEventActor, currentCollideActor});
}

// Popping an empty stack does nothing and leaves the current pair as it is.
void Action::PopEventActors() {
  GlGrowArray<stEventActors>& saved = SavedEventActors();
  if (saved.Count() == 0) return;
  stEventActors last = saved[saved.Count() - 1];
  saved.SetCount(saved.Count() - 1);
  currentEventActor = last.eventActor;
  currentCollideActor = last.collideActor;
}

Actor* Action::GetEventActor() { return currentEventActor; }
Actor* Action::GetCollideActor() { return currentCollideActor; }

// A null record returns before any scope is made. Otherwise the pair is set, and later restored,
// even for skipped or deferred records. Flagged records run only from a conditional block. A
// deferred record is queued on the event actor unless it comes from the pending list.
ActionRun Action::Execute(stAction* record, Actor* eventActor, Actor* collideActor,
                          bool runConditional, bool fromPending) {
  if (!record) return ActionRun::kSkipped;
  EventActorsScope scope(eventActor, collideActor);
  if (record->conditional && !runConditional) return ActionRun::kSkipped;
  if (!fromPending && record->executionType == stAction::kRunDeferred) {
    ActorAddPendingAction(eventActor, record);
    return ActionRun::kDeferred;
  }
  return Dispatch(record);
}

// ---- Timers ------------------------------------------------------------------

tvkString Action::TimerKey(const char* timerName, Actor* actor) {
  // The name's first 31 characters, then the instance number in 12
  // upper-case hex digits. Built by hand: every timer made and every timer
  // that goes builds its key, and a formatted print is most of that.
  constexpr int kNameChars = 31, kDigits = 12;
  // Sized for the longest key plus the terminator. Example: "Tick" with instance 26 gives
  // "Tick00000000001A". A 32-bit instance number fills at most the last eight digits, so the first
  // four are zeros.
  char key[kNameChars + kDigits + 1];
  int length = 0;
  for (const char* at = timerName ? timerName : ""; length < kNameChars && *at; ++at) key[length++] = *at;
  uint32_t number = ActorInstanceNumber(actor);
  // Digits are written from the right end while the number shifts down one hex digit at a time. A
  // null name gives a key with digits only.
  for (int digit = kDigits - 1; digit >= 0; --digit, number >>= 4) key[length + digit] = "0123456789ABCDEF"[number & 0xF];
  key[length + kDigits] = '\0';
  return tvkString(key);
}

// Drops the timer's entries from both maps and does not stop the timer. The key is rebuilt from
// the stored name, which is copied into a zeroed buffer one byte longer so it is terminated even
// when the field is full.
void Action::RemoveTimer(Action* action, Actor* actor, tvkTimerID id) {
  if (!action) return;
  stTimerEvent* timer = action->timersById.Find(id);
  if (!timer) return;
  char timerName[sizeof timer->name + 1] = {};
  memcpy(timerName, timer->name, sizeof timer->name);
  action->timerIdsByKey.Remove(TimerKey(timerName, actor));
  action->timersById.Remove(id);
}

// ---- Coordinates of the event actor ------------------------------------------

void ActorToScreen(int* x, int* y) {
  // Converts in place through the event actor's image. Nothing happens when either pointer is null
  // or there is no event actor.
  if (!x || !y || !currentEventActor) return;
  FixedPoint point[2];
  currentEventActor->GetImage()->LocalToScreen(*x, *y, point, 0);
  *x = point[0].ToInt();
  *y = point[1].ToInt();
}

void ScreenToActor(int* x, int* y) {
  if (!x || !y || !currentEventActor) return;
  FixedPoint point[2];
  currentEventActor->GetImage()->ScreenToLocal(*x, *y, point, 0);
  *x = point[0].ToInt();
  *y = point[1].ToInt();
}
