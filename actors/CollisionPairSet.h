// The pairs of actors in contact, keyed by (event actor, collide actor),
// with each actor's partners on either side beside them: an actor that goes
// takes its pairs with it at the cost of its own contacts, not of every
// pair in the game (among a thousand overlapping clones, a million).
#ifndef TVK_ACTORS_COLLISIONPAIRSET_H
#define TVK_ACTORS_COLLISIONPAIRSET_H

#include <unordered_map>
#include <unordered_set>

#include "actors/stActorsInCollision.h"
#include "foundation/GlMap.h"

class Actor;

class CollisionPairSet {
 public:
  // Adds the pair (the value is unused: the set is a set).
  void Add(const stActorsInCollision& pair, char value = 0);
  // True when the pair was there.
  bool Remove(const stActorsInCollision& pair);
  // Non-null when the pair is there.
  char* Find(const stActorsInCollision& pair) const { return pairs_.Find(pair); }
  void Clear();
  // Removes every pair with the actor on either side.
  void ForgetActor(Actor* actor);

  // The pairs held.
  int numItems = 0;

 private:
  void Unlink(Actor* a, Actor* b);

  GlMap<stActorsInCollision, char, stActorsInCollisionHash> pairs_{64};
  // The actors each actor is paired with, in either order.
  std::unordered_map<Actor*, std::unordered_set<Actor*>> partners_;
};

#endif
