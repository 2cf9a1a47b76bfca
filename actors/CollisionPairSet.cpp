#include "actors/CollisionPairSet.h"

void CollisionPairSet::Add(const stActorsInCollision& pair, char value) {
  if (pairs_.Find(pair)) return;
  pairs_.Add(pair, value);
  numItems = pairs_.numItems;
  partners_[pair.first].insert(pair.second);
  partners_[pair.second].insert(pair.first);
}

// The two stay partners while either order of the pair is held.
void CollisionPairSet::Unlink(Actor* a, Actor* b) {
  stActorsInCollision reverse;
  reverse.first = b;
  reverse.second = a;
  if (pairs_.Find(reverse)) return;
  for (Actor* side : {a, b}) {
    auto found = partners_.find(side);
    if (found == partners_.end()) continue;
    found->second.erase(side == a ? b : a);
    if (found->second.empty()) partners_.erase(found);
  }
}

bool CollisionPairSet::Remove(const stActorsInCollision& pair) {
  if (!pairs_.Remove(pair)) return false;
  numItems = pairs_.numItems;
  Unlink(pair.first, pair.second);
  return true;
}

void CollisionPairSet::Clear() {
  pairs_.Clear();
  partners_.clear();
  numItems = 0;
}

void CollisionPairSet::ForgetActor(Actor* actor) {
  auto found = partners_.find(actor);
  if (found == partners_.end()) return;
  std::unordered_set<Actor*> partners;
  partners.swap(found->second);
  partners_.erase(found);
  for (Actor* other : partners) {
    stActorsInCollision pair;
    pair.first = actor;
    pair.second = other;
    pairs_.Remove(pair);
    pair.first = other;
    pair.second = actor;
    pairs_.Remove(pair);
    auto back = partners_.find(other);
    if (back == partners_.end()) continue;
    back->second.erase(actor);
    if (back->second.empty()) partners_.erase(back);
  }
  numItems = pairs_.numItems;
}
