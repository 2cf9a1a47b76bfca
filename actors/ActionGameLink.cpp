// The controller's side of what the event tables ask; without a controller
// no game plays, there is no stream and no key is held.
#include "actors/ActionGameLink.h"

#include "actors/ActorHost.h"
#include "foundation/KeyCodes.h"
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
  // Codes from data may lie outside the key table: no such key is ever held.
  if (key < 0 || key >= kKeyCodeCount) return false;
  ActorHost* control = TheActorHost();
  return control && control->IsKeyHeld(key);
}

int ActionKeyFromHistory(int index) {
  ActorHost* control = TheActorHost();
  return control ? control->KeyFromHistory(index) : -1;
}
