#include "actors/CollisionPairSet.h"

#include <utility>

void CollisionPairSet::Add(const stActorsInCollision& pair, char) {
  if (!contacts_[pair.first].asFirst.Insert(pair.second)) {
    DropIfEmpty(pair.first);  // there already, or no room
    return;
  }
  if (!contacts_[pair.second].asSecond.Insert(pair.first)) {
    // No room for the other side: the pair is not held at all.
    contacts_[pair.first].asFirst.Erase(pair.second);
    DropIfEmpty(pair.first);
    DropIfEmpty(pair.second);
    return;
  }
  ++numItems;
}

bool CollisionPairSet::Find(const stActorsInCollision& pair) const {
  auto found = contacts_.find(pair.first);
  return found != contacts_.end() && found->second.asFirst.Contains(pair.second);
}

bool CollisionPairSet::Remove(const stActorsInCollision& pair) {
  auto first = contacts_.find(pair.first);
  if (first == contacts_.end() || !first->second.asFirst.Erase(pair.second)) return false;
  auto second = contacts_.find(pair.second);
  if (second != contacts_.end()) second->second.asSecond.Erase(pair.first);
  --numItems;
  DropIfEmpty(pair.first);
  DropIfEmpty(pair.second);
  return true;
}

void CollisionPairSet::DropIfEmpty(Actor* actor) {
  auto found = contacts_.find(actor);
  if (found != contacts_.end() && found->second.Empty()) contacts_.erase(found);
}

void CollisionPairSet::Clear() {
  contacts_.clear();
  numItems = 0;
}

void CollisionPairSet::ForgetActor(Actor* actor) {
  auto found = contacts_.find(actor);
  if (found == contacts_.end()) return;
  Contacts own = std::move(found->second);
  contacts_.erase(found);
  // A pair of the actor with itself is in both of its sets: counted once.
  numItems -= own.asFirst.Count() + own.asSecond.Count() - (own.asFirst.Contains(actor) ? 1 : 0);
  own.asFirst.ForEach([&](Actor* other) {
    auto back = contacts_.find(other);
    if (back == contacts_.end()) return;
    back->second.asSecond.Erase(actor);
    if (back->second.Empty()) contacts_.erase(back);
  });
  own.asSecond.ForEach([&](Actor* other) {
    auto back = contacts_.find(other);
    if (back == contacts_.end()) return;
    back->second.asFirst.Erase(actor);
    if (back->second.Empty()) contacts_.erase(back);
  });
}
