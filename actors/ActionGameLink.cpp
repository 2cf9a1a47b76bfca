// The controller's side of what the event tables ask; without a controller
// no game plays, there is no stream and no key is held. The clock, the timers
// and the key names are the game's, kept past any one controller.
#include "actors/ActionGameLink.h"

#include "actors/ActorGameHooks.h"
#include "actors/ActorHost.h"
#include "foundation/tvkString.h"

bool ActionKeepsScriptsOnDelete() {
  ActorHost* control = TheActorHost();
  return control && control->InGameMode();
}

tvkRWops* ActionGameStream() {
  ActorHost* control = TheActorHost();
  return control ? control->GameStream() : nullptr;
}

uint32_t ActionRecordOffset(const char* actorName) {
  ActorHost* control = TheActorHost();
  return control ? control->GetActionOffset(tvkString(actorName)) : 0;
}

bool ActionKeyHeld(int key) {
  ActorHost* control = TheActorHost();
  return control && control->IsKeyHeld(key);
}

int ActionKeyFromHistory(int index) {
  ActorHost* control = TheActorHost();
  return control ? control->KeyFromHistory(index) : -1;
}

const char* ActionKeyName(int key) {
  const ActorGameHooks& game = CurrentActorGameHooks();
  return game.keyName ? game.keyName(key) : "unknown key";
}

uint32_t ActionGameTicks() {
  const ActorGameHooks& game = CurrentActorGameHooks();
  return game.gameTicks ? game.gameTicks() : 0;
}

tvkTimerID ActionAddTimer(uint32_t interval, tvkTimerCallback callback, void* param) {
  const ActorGameHooks& game = CurrentActorGameHooks();
  return game.addTimer ? game.addTimer(interval, callback, param) : nullptr;
}

bool ActionRemoveTimer(tvkTimerID id) {
  const ActorGameHooks& game = CurrentActorGameHooks();
  return game.removeTimer && game.removeTimer(id);
}
