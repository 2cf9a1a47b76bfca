#include "actors/ActorNameRegistry.h"

#include "actors/ActiveActorTable.h"

ActorNameRegistry& ActorsByName() {
  static ActorNameRegistry registry;
  return registry;
}

ActorNameRegistry& ActiveActorsByName() {
  static ActorNameRegistry* table = new ActorNameRegistry();
  return *table;
}

void ForgetActiveActor(Actor* actor) { ActiveActorTable::Remove(actor); }
