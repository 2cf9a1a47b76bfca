// Actor: removing the tile layer.
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/Tile.h"

// Unsets the host's edit tile when it is this one, deletes the tile, then restores the actor's own
// animation.
void Actor::RemoveTile() {
  if (tile) {
    ActorHost* controller = TheActorHost();
    if (controller && controller->EditTile() == tile) controller->SetEditTile(0);
    delete tile;
    tile = 0;
  }
  tvkString own = GetAnimationName(GetAnimationCount() != 0 ? 2 : 0, 0);
  if (own.length > 0) SetAnimation(own, false);
}
