// Two actors found in collision. The actor code's set of pairs in contact
// keys on stActorsInCollision, which is ordered: (event actor, collide actor)
// and the reverse are two keys, one per side's Collision event. The
// controller's per-frame pair set keys on stActorsInCollision2, which is
// unordered. stActorsInCollisionHash hashes both kinds alike in either order.
#ifndef TVK_ACTORS_STACTORSINCOLLISION_H
#define TVK_ACTORS_STACTORSINCOLLISION_H

#include "foundation/stActorsInCollisionHash.h"

class Actor;

struct stActorsInCollision {
  Actor* first = nullptr;
  Actor* second = nullptr;

  bool operator==(const stActorsInCollision& other) const {
    return first == other.first && second == other.second;
  }
};

struct stActorsInCollision2 {
  Actor* first = nullptr;
  Actor* second = nullptr;

  bool operator==(const stActorsInCollision2& other) const {
    return (first == other.first && second == other.second) || (first == other.second && second == other.first);
  }
};

#endif
