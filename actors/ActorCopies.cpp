// Actor: play copies of loaded actors and reading an actor by name.
//
// Least versions until actor copies and actor records exist: in a
// standalone game a copy is the loaded actor itself, put into play; a real
// copy is not made yet (null), and no record is read (null).
#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "sprite/KrImage.h"

Actor* Actor::CreateClone(bool) {
  if (!parent) return nullptr;
  if (ActorServices::Standalone()) {
    Activate();
    GetImage()->SetVisible(1, -1);
    loadedActor = 0;
    return this;
  }
  return nullptr;
}

void Actor::CreateCloneTree() {
  if (createAtStart)
    CreateClone(false);
  else
    GetImage()->SetVisible(0, -1);
}

Actor* Actor::LoadActorByName(const char*, bool) { return nullptr; }
