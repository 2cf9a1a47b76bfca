/*
 * Implements the controller's actor tables: the live and collision sets, each mirrored in a map by
 * instance number so walks follow made order; name lookups where five reserved names map to marker
 * values; the modal stack; collision pairs; and a queue of heap-allocated messages.
 */
#include "game/ActorRegistry.h"

#include "actors/Actor.h"
#include "actors/ActorHost.h"

bool ActorRegistry::IsValidActor(Actor* actor) const {
  // Validity is membership in liveActors; the pointer is only hashed, never followed.
  return actor && liveActors.Find(actor) != nullptr;
}

void ActorRegistry::AddLiveActor(Actor* actor) {
  // A duplicate add is ignored, so the made-order map never holds an actor twice.
  if (!actor || IsValidActor(actor)) return;
  liveActors.Add(actor, 1);
  // Actors mostly join as they are made, with the highest number yet.
  liveInMadeOrder_.emplace_hint(liveInMadeOrder_.end(), actor->GetInstanceNumber(), actor);
}

void ActorRegistry::RemoveLiveActor(Actor* actor) {
  // An actor not in the live set changes nothing; one that is must still exist so its instance
  // number can be read.
  if (!liveActors.Remove(actor)) return;
  liveInMadeOrder_.erase(actor->GetInstanceNumber());
}

void ActorRegistry::CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out) {
  // Walks every live actor, so the cost grows with the live set, not the number of children.
  for (const auto& live : liveInMadeOrder_)
    if (live.second->GetParent() == parent) out->PushBack(live.second);
}

Actor* ActorRegistry::RunningActorNamed(const tvkString& name) const {
  Actor** running = runningActors.Find(name);
  return running && !IsReservedTarget(*running) ? *running : nullptr;
}

Actor* ActorRegistry::FindInactiveActor(const tvkString& name) const {
  Actor** entry = inactiveActors.Find(name);
  return entry ? *entry : nullptr;
}

void ActorRegistry::RemoveInactiveActorName(const tvkString& name) { inactiveActors.Remove(name); }

void ActorRegistry::AddReservedActorNames() {
  static const struct {
    const char* name;
    uintptr_t value;
  } kReserved[] = {
      {"Event Actor", kEventActorTarget}, {"Parent Actor", kParentActorTarget},
      {"Creator Actor", kCreatorActorTarget}, {"Collide Actor", kCollideActorTarget},
      {"Axis", kAxisTarget},
  };
  for (const auto& entry : kReserved) {
    // The markers are cast to pointers to fit the indexes; RunningActorNamed refuses them,
    // FindInactiveActor returns them as found.
    Actor* value = reinterpret_cast<Actor*>(entry.value);
    runningActors.Add(tvkString(entry.name), value);
    inactiveActors.Add(tvkString(entry.name), value);
  }
}

bool ActorRegistry::PushModalActor(Actor* actor) {
  if (!IsValidActor(actor)) return false;
  modalStack.PushBack(actor);
  return true;
}

void ActorRegistry::AddCollisionActor(Actor* actor) {
  if (!IsValidActor(actor) || collisionActors.Find(actor)) return;
  collisionActors.Add(actor, 1);
  collisionInMadeOrder_.emplace(actor->GetInstanceNumber(), actor);
}

void ActorRegistry::RemoveCollisionActor(Actor* actor) {
  // A member is live: one that goes leaves the set first.
  if (collisionActors.Remove(actor)) collisionInMadeOrder_.erase(actor->GetInstanceNumber());
}

void ActorRegistry::ClearCollisionActors() {
  collisionActors.Clear();
  collisionInMadeOrder_.clear();
}

void ActorRegistry::CollisionActorsInMadeOrder(GlGrowArray<Actor*>* out) const {
  for (const auto& member : collisionInMadeOrder_) out->PushBack(member.second);
}

void ActorRegistry::AddCollisionPair(const stActorsInCollision2& pair) {
  collisionPairs.Add(pair);
}

bool ActorRegistry::IsCollisionPair(const stActorsInCollision2& pair) const {
  return collisionPairs.Contains(pair);
}

void ActorRegistry::ClearCollisionPairs() { collisionPairs.Clear(); }

void ActorRegistry::PostMessage(Actor* sender, Actor* target, int value1, int value2) {
  if (!sender || !target) return;
  // A target that is not live gets an empty name but is still queued.
  tvkString name = IsValidActor(target) ? target->GetName() : tvkString();
  messageQueue.PushBack(new ActorMessage(sender, target, value1, value2, name));
}

void ActorRegistry::DeleteQueuedMessages() {
  GlSListIterator<ActorMessage*> message(messageQueue);
  // PostMessage allocates each message, so each is deleted before the list is cleared.
  for (message.Begin(); !message.Done(); message.Next()) delete message.Current();
  messageQueue.Clear();
}
