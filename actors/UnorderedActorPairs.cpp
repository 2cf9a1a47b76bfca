#include "actors/UnorderedActorPairs.h"

void UnorderedActorPairs::Add(const stActorsInCollision2& pair) {
  ActorPointerSet* first = partners_.Add(pair.first);
  if (!first || !first->Insert(pair.second)) return;  // there already, or no room
  if (pair.first != pair.second) {
    ActorPointerSet* second = partners_.Add(pair.second);  // may move *first
    if (!second || !second->Insert(pair.first)) {
      // No room for the other side: the pair is not held at all.
      if (ActorPointerSet* again = partners_.Find(pair.first)) again->Erase(pair.second);
      return;
    }
  }
  ++numItems;
}

bool UnorderedActorPairs::Contains(const stActorsInCollision2& pair) const {
  const ActorPointerSet* first = partners_.Find(pair.first);
  return first && first->Contains(pair.second);
}

void UnorderedActorPairs::Clear() {
  if (partners_.Count() == 0) return;
  partners_.Filter([](Actor*, ActorPointerSet& partners) {
    if (partners.Empty()) return false;
    partners.Clear();
    return true;
  });
  numItems = 0;
}
