/*
 * Keeps each contact pair in two places, b in the first actor's asFirst set and a in the second
 * actor's asSecond set, so one actor's look-ups and its removal touch only its own record and its
 * partners'. Add holds both sides or neither, Remove and ForgetActor erase both sides, and every
 * change drops records left with no partner; numItems counts the pairs held.
 */
#include "actors/CollisionPairSet.h"

#include <utility>

void CollisionPairSet::Add(const stActorsInCollision& pair, char) {
  Contacts* first = contacts_.Add(pair.first);
  if (!first || !first->asFirst.Insert(pair.second)) {
    DropIfEmpty(pair.first);  // there already, or no room
    return;
  }
  Contacts* second = contacts_.Add(pair.second);  // may move *first
  // On failure here, first is not used again because adding the second record may have moved it;
  // the first side is looked up anew before its entry is undone.
  if (!second || !second->asSecond.Insert(pair.first)) {
    // No room for the other side: the pair is not held at all.
    if (Contacts* again = contacts_.Find(pair.first)) again->asFirst.Erase(pair.second);
    DropIfEmpty(pair.first);
    DropIfEmpty(pair.second);
    return;
  }
  ++numItems;
}

bool CollisionPairSet::Find(const stActorsInCollision& pair) const {
  const Contacts* first = contacts_.Find(pair.first);
  return first && first->asFirst.Contains(pair.second);
}

bool CollisionPairSet::Remove(const stActorsInCollision& pair) {
  Contacts* first = contacts_.Find(pair.first);
  if (!first || !first->asFirst.Erase(pair.second)) return false;
  if (Contacts* second = contacts_.Find(pair.second)) second->asSecond.Erase(pair.first);
  --numItems;
  DropIfEmpty(pair.first);
  DropIfEmpty(pair.second);
  return true;
}

void CollisionPairSet::DropIfEmpty(Actor* actor) {
  Contacts* found = contacts_.Find(actor);
  if (found && found->Empty()) contacts_.Erase(actor);
}

void CollisionPairSet::Clear() {
  contacts_.Clear();
  numItems = 0;
}

void CollisionPairSet::ForgetActor(Actor* actor) {
  Contacts* found = contacts_.Find(actor);
  if (!found) return;
  // The record is moved out and erased before the walks below, so its sets stay readable while
  // partners' records are erased.
  Contacts own = std::move(*found);
  contacts_.Erase(actor);
  // A pair of the actor with itself is in both of its sets: counted once.
  numItems -= own.asFirst.Count() + own.asSecond.Count() - (own.asFirst.Contains(actor) ? 1 : 0);
  own.asFirst.ForEach([&](Actor* other) {
    Contacts* back = contacts_.Find(other);
    if (!back) return;
    back->asSecond.Erase(actor);
    DropIfEmpty(other);
  });
  own.asSecond.ForEach([&](Actor* other) {
    Contacts* back = contacts_.Find(other);
    if (!back) return;
    back->asFirst.Erase(actor);
    DropIfEmpty(other);
  });
}
