// A set of pairs of actors in which (a, b) and (b, a) are one pair: the
// controller's pairs found in collision during the current frame. Each actor
// has a flat set of its partners, so the look-ups of one actor's collision
// test stay within that actor's array whatever the number of pairs. Clear
// keeps the arrays of the actors that had partners, so that a frame does not
// allocate again what the last one freed; an actor without partners at a
// Clear gives its array back.
#ifndef TVK_ACTORS_UNORDEREDACTORPAIRS_H
#define TVK_ACTORS_UNORDEREDACTORPAIRS_H

#include "actors/ActorPointerSet.h"
#include "actors/ActorSlotMap.h"
#include "actors/stActorsInCollision.h"

class Actor;

class UnorderedActorPairs {
 public:
  // Adds the pair unless it is there in either order.
  void Add(const stActorsInCollision2& pair);
  // True when the pair is there in either order.
  bool Contains(const stActorsInCollision2& pair) const;
  // Calls visit(partner) for every actor paired with actor, in no set order.
  template <typename Visit>
  void ForEachPartner(const Actor* actor, Visit visit) const {
    if (const ActorPointerSet* partners = partners_.Find(actor)) partners->ForEach(visit);
  }
  void Clear();

  // The pairs held.
  int numItems = 0;

 private:
  ActorSlotMap<ActorPointerSet> partners_;
};

#endif
