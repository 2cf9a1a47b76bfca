// The pairs of actors in contact, keyed by (event actor, collide actor).
// Each actor has its own flat sets of partners, one per side: the look-ups
// of one actor's collision test stay within that actor's arrays whatever
// the number of pairs in the game (among a thousand overlapping clones, a
// million), and an actor that goes takes its pairs with it at the cost of
// its own contacts.
#ifndef TVK_ACTORS_COLLISIONPAIRSET_H
#define TVK_ACTORS_COLLISIONPAIRSET_H

#include "actors/ActorPointerSet.h"
#include "actors/ActorSlotMap.h"
#include "actors/stActorsInCollision.h"

class Actor;

class CollisionPairSet {
 public:
  // Adds the pair (the value is unused: the set is a set).
  void Add(const stActorsInCollision& pair, char value = 0);
  // True when the pair was there.
  bool Remove(const stActorsInCollision& pair);
  // True when the pair is there.
  bool Find(const stActorsInCollision& pair) const;
  void Clear();
  // Calls visit(b) for every pair (actor, b), in no set order.
  template <typename Visit>
  void ForEachPartnerAsFirst(const Actor* actor, Visit visit) const {
    if (const Contacts* found = contacts_.Find(actor)) found->asFirst.ForEach(visit);
  }
  // Removes every pair with the actor on either side.
  void ForgetActor(Actor* actor);

  // The pairs held.
  int numItems = 0;

 private:
  // One actor's partners: asFirst holds b for each pair (actor, b),
  // asSecond holds a for each pair (a, actor).
  struct Contacts {
    ActorPointerSet asFirst;
    ActorPointerSet asSecond;
    bool Empty() const { return asFirst.Empty() && asSecond.Empty(); }
  };

  // Drops the actor's record once it has no partner left.
  void DropIfEmpty(Actor* actor);

  ActorSlotMap<Contacts> contacts_;
};

#endif
