// Actor: the text operation the appearance and variable block code call.
//
// Least version until actor text exists: SetTextString hands the text to
// the actor's Text.
#include "actors/Actor.h"
#include "actors/Text.h"

void Actor::SetTextString(const tvkString& newText) {
  if (text) text->SetString(newText);
  textChangePending = 0;
}
