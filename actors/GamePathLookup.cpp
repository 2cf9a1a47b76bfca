// Paths of the game: the controller's table, loaded from the game data on
// first use ("random path" picks one and renames the caller's name).
#include "actors/GamePathLookup.h"

#include "actors/ActorHost.h"

Path* LookUpGamePath(tvkString* name) {
  ActorHost* controller = TheActorHost();
  if (!controller || !name) return nullptr;
  return controller->GetPath(*name);
}
