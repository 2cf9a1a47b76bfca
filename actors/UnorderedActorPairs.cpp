#include "actors/UnorderedActorPairs.h"

void UnorderedActorPairs::Add(const stActorsInCollision2& pair) {
  if (!partners_[pair.first].Insert(pair.second)) return;  // there already, or no room
  if (pair.first != pair.second && !partners_[pair.second].Insert(pair.first)) {
    // No room for the other side: the pair is not held at all.
    partners_[pair.first].Erase(pair.second);
    return;
  }
  ++numItems;
}

bool UnorderedActorPairs::Contains(const stActorsInCollision2& pair) const {
  auto found = partners_.find(pair.first);
  return found != partners_.end() && found->second.Contains(pair.second);
}

void UnorderedActorPairs::Clear() {
  for (auto it = partners_.begin(); it != partners_.end();) {
    if (it->second.Empty()) {
      it = partners_.erase(it);
    } else {
      it->second.Clear();
      ++it;
    }
  }
  numItems = 0;
}
