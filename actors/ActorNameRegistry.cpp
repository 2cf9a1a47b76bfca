#include "actors/ActorNameRegistry.h"

namespace {

ActorNameIndex* gActorNameIndex = nullptr;

// What a look-up sees before the game installed its registry: nothing is
// registered yet.
ActorNameRegistry& NoActors() {
  static ActorNameRegistry* empty = new ActorNameRegistry();
  return *empty;
}

}  // namespace

ActorNameIndex* TheActorNameIndex() { return gActorNameIndex; }

void SetActorNameIndex(ActorNameIndex* index) { gActorNameIndex = index; }

ActorNameRegistry& ActorsByName() { return gActorNameIndex ? gActorNameIndex->ByName() : NoActors(); }

ActorNameRegistry& ActiveActorsByName() {
  return gActorNameIndex ? gActorNameIndex->ActiveByName() : NoActors();
}
