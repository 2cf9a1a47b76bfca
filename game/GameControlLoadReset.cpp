// After a failed load.
#include "actors/Actor.h"
#include "foundation/ReadingSettings.h"
#include "game/GameControl.h"

void GameControl::ResetAfterLoadError() {
  ClearGame();
  gameStream = nullptr;
  gameFileVersion = 0;
  SetGameFileVersion(0);
  // A fresh view, so that the controller still has one after a refused game;
  // one that is left already serves (refusals must not pile up views).
  GlSList<Actor*>* views = ActorsByName().Find(Actor::ViewName());
  if (!views || views->Empty()) new Actor(Actor::ViewName(), nullptr, kActorView, 0, 0, false, nullptr, false, -1);
}
