// Finding the targets of a built-in action.
#include "actors/ActionTargets.h"

#include <cstdint>
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionActorLink.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "foundation/GlGrowArray.h"
#include "interpreter/script_embedding.h"

namespace {

// Which special target a name is; kNone sends the name on to the actor and clone-name look-ups.
enum class Special { kNone, kEvent, kCollide, kParent, kCreator };

// Exact, case-sensitive compares; with knowsCollideActor false, "Collide Actor" comes out kNone
// and is then searched as an ordinary name.
Special SpecialOf(const char* name, bool knowsCollideActor) {
  if (strcmp(name, "Event Actor") == 0) return Special::kEvent;
  if (knowsCollideActor && strcmp(name, "Collide Actor") == 0) return Special::kCollide;
  if (strcmp(name, "Parent Actor") == 0) return Special::kParent;
  if (strcmp(name, "Creator Actor") == 0) return Special::kCreator;
  return Special::kNone;
}

// Each case derives from the live event or collide actor; kCreator gives null when there is no
// live event actor.
Actor* SpecialActor(Special special) {
  Actor* eventActor = LiveEventActor();
  switch (special) {
    case Special::kEvent: return eventActor;
    case Special::kCollide: return LiveCollideActor();
    case Special::kParent: return ActorParentUnlessRoot(eventActor);
    case Special::kCreator: return eventActor ? eventActor->GetCreator() : nullptr;
    default: return nullptr;
  }
}

// Live means a controller exists and its IsValidActor accepts the pointer.
bool IsLive(Actor* actor) {
  ActorHost* controller = TheActorHost();
  return actor && controller && controller->IsValidActor(actor);
}

}  // namespace

Actor* LiveEventActor() {
  Actor* actor = Action::GetEventActor();
  return IsLive(actor) ? actor : nullptr;
}

Actor* LiveCollideActor() {
  Actor* actor = Action::GetCollideActor();
  return IsLive(actor) ? actor : nullptr;
}

Actor* LookUpActor(const char* name, bool allowLoading) {
  ActorHost* controller = TheActorHost();
  if (!controller || !name) return nullptr;
  return controller->FindActor(tvkString(name), allowLoading ? kLookAtRunning | kLoadIfMissing : kLookAtRunning);
}

// Tried in order: special names, then every running actor the registry files under the name, then
// a clone name. For example, "Ball" with three actors, one of them not running, calls apply twice
// and answers 1.
int ForEachTarget(const char* target, const TargetRules& rules,
                  void (*apply)(Actor* actor, void* context), void* context) {
  if (!target) return 0;
  Special special = SpecialOf(target, rules.knowsCollideActor);
  // A Collide Actor target with no live collide actor answers 0 at once instead of falling through
  // to the name look-ups.
  if (special == Special::kCollide && !LiveCollideActor()) return 0;
  Actor* actor = SpecialActor(special);
  // For destruction, an event or collide actor already being destroyed ends the call with 0, while
  // a parent or creator one is dropped and the call goes on to the name look-ups.
  if (rules.forDestruction && actor && actor->IsDestroyRequested()) {
    if (special == Special::kEvent || special == Special::kCollide) return 0;
    actor = nullptr;
  }
  if (IsLive(actor)) {
    apply(actor, context);
    return 1;
  }
  if (GlSList<Actor*>* list = ActorsByName().Find(target)) {
    // Taken first: an action may create or destroy actors of the name.
    GlGrowArray<Actor*> named;
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next()) named.PushBack(it.Current());
    // A script may call an action on a name of thousands of clones every
    // turn: each one visited counts as work, and a quit ends the walk.
    int applied = 0;
    for (int i = 0; i < named.Count(); ++i) {
      Actor* each = named[i];
      // A true answer from interp_builtin_work stops the walk; actors already applied stay
      // counted.
      if (interp_builtin_work(interp_work_per_actor)) break;
      if (!IsLive(each) || !each->IsRunning()) continue;
      if (rules.forDestruction && each->IsDestroyRequested()) continue;
      apply(each, context);
      ++applied;
    }
    // With kFound, finding the name in the registry answers 1 even when none of its actors ran;
    // with kApplied only an actual call of apply does.
    return rules.result == TargetResult::kFound || applied > 0 ? 1 : 0;
  }
  // Only a name containing a dot, such as "Ball.3", is tried as a clone name; it may be loaded
  // unless the call is for destruction.
  if (!strchr(target, '.')) return 0;
  actor = LookUpActor(target, !rules.forDestruction);
  if (!actor || (rules.forDestruction && actor->IsDestroyRequested())) return 0;
  apply(actor, context);
  return 1;
}
