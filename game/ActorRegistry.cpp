#include "game/ActorRegistry.h"

#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorMadeOrder.h"

bool ActorRegistry::IsValidActor(Actor* actor) const {
  return actor && liveActors.Find(actor) != nullptr;
}

void ActorRegistry::CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out) {
  GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(liveActors);
  int first = out->Count();
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Key() && it.Key()->GetParent() == parent) out->PushBack(it.Key());
  SortByMadeOrder(out->Items() + first, out->Items() + out->Count());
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
  if (IsValidActor(actor)) collisionActors.Add(actor, 1);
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
  tvkString name = IsValidActor(target) ? target->GetName() : tvkString();
  messageQueue.PushBack(new ActorMessage(sender, target, value1, value2, name));
}

void ActorRegistry::DeleteQueuedMessages() {
  GlSListIterator<ActorMessage*> message(messageQueue);
  for (message.Begin(); !message.Done(); message.Next()) delete message.Current();
  messageQueue.Clear();
}
