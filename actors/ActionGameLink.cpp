// The controller's side of what the event tables ask; without a controller
// no game plays, there is no stream and no key is held.
#include "actors/ActionGameLink.h"

#include "foundation/tvkString.h"
#include "game/GameControl.h"
#include "game/KeyCodes.h"

bool ActionKeepsScriptsOnDelete() { return InGameModeNow(); }

tvkRWops* ActionGameStream() {
  GameControl* control = TheGameControl();
  return control ? control->gameStream : nullptr;
}

uint32_t ActionRecordOffset(const char* actorName) {
  GameControl* control = TheGameControl();
  return control ? control->GetActionOffset(tvkString(actorName)) : 0;
}

bool ActionKeyHeld(int key) {
  // Codes from data may lie outside the key table: no such key is ever held.
  if (key < 0 || key >= kKeyCodeCount) return false;
  GameControl* control = TheGameControl();
  return control && control->keysDown.Find(static_cast<SDLKey>(key)) != nullptr;
}

int ActionKeyFromHistory(int index) {
  GameControl* control = TheGameControl();
  if (!control || index < 0) return -1;
  GlSListIterator<unsigned short> it(control->keyHistory);
  int at = 0;
  for (it.Begin(); !it.Done(); it.Next(), ++at) {
    if (at == index) return it.Current();
  }
  return -1;
}
