// After a failed load.
#include "actors/Actor.h"
#include "foundation/ReadingSettings.h"
#include "game/GameControl.h"

void GameControl::ResetAfterLoadError() {
  ClearGame();
  gameStream = nullptr;
  gameFileVersion = 0;
  SetGameFileVersion(0);
  // A fresh view: the player still has its screen actor after a refused game.
  new Actor(Actor::ViewName(), nullptr, kActorView, 0, 0, false, nullptr, false, -1);
}
