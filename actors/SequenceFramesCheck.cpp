// Checking a frame-list text typed for an actor against the frame counts of
// its sprite's animations (see Sequence.h). Kept apart from Sequence.cpp so
// that sequences themselves know nothing of actors and sprites.
#include <algorithm>

#include "actors/Actor.h"
#include "actors/Sequence.h"
#include "actors/stSequence.h"
#include "sprite/KrAction.h"
#include "sprite/KrSpriteResource.h"

bool Sequence::FramesTextLimit(const KrSpriteResource* resource, const stSequence* sequences,
                               const tvkString& animationName, bool nameIsSequence, int* limit) {
  if (!resource) return false;
  if (animationName == "Any Animation") {
    int largest = 0;
    for (int i = 0; i < resource->GetActionCount(); ++i)
      largest = std::max(largest, resource->GetActionAt(i)->NumFrames());
    *limit = largest;
    return true;
  }
  tvkString actionName = animationName;
  if (nameIsSequence) {
    Sequence* const* found = sequences ? sequences->byName.Find(animationName) : nullptr;
    if (!found || !*found) return false;
    actionName = (*found)->GetAnimationName();
  }
  KrAction* action = resource->FindAction(actionName);
  if (!action) return false;
  *limit = action->NumFrames();
  return true;
}

bool Sequence::IsValidFramesText(Actor* actor, const char* text, const tvkString& animationName,
                                 bool nameIsSequence, int maxEntries) {
  if (!actor) return false;
  int limit = 0;
  if (!FramesTextLimit(actor->GetSpriteResource(), actor->sequences,
                       animationName, nameIsSequence, &limit)) {
    return false;
  }
  return IsValidFramesText(text, limit, maxEntries);
}
