// The order of the walks a game can see over sets of actors kept by
// address (the collision set, pending deletions, a region's actors, the
// regions, an actor's children found by a search): the order the actors
// were made in, by their instance numbers. Hash maps keyed by address walk
// in an order that follows where the heap put each actor, so the same game,
// seed and input gave other events from one run to the next; the numbers
// are the same in every run.
//
// Sets walked again and again keep that order as they change (MadeOrderSet,
// the registry's live and collision sets); this sort serves a list gathered
// once and walked once, such as the pending deletions that expired.
#ifndef TVK_ACTORS_ACTORMADEORDER_H
#define TVK_ACTORS_ACTORMADEORDER_H

#include <algorithm>

#include "actors/Actor.h"

// Sorts live actors by the order they were made in (instance numbers are
// never shared, so the order is total).
template <typename ActorType>
void SortByMadeOrder(ActorType** first, ActorType** last) {
  std::sort(first, last, [](const ActorType* a, const ActorType* b) {
    return a->GetInstanceNumber() < b->GetInstanceNumber();
  });
}

#endif
