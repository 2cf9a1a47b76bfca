// Two actors found in collision. The pair is unordered: (a, b) and (b, a)
// are one key (stActorsInCollisionHash hashes them alike). The controller's
// per-frame pair set keys on stActorsInCollision2, the actor code's global
// set on stActorsInCollision; both are the same record.
#ifndef TVK_ACTORS_STACTORSINCOLLISION_H
#define TVK_ACTORS_STACTORSINCOLLISION_H

#include "foundation/stActorsInCollisionHash.h"

class Actor;

struct stActorsInCollision {
  Actor* first = nullptr;
  Actor* second = nullptr;

  bool operator==(const stActorsInCollision& other) const {
    return (first == other.first && second == other.second) || (first == other.second && second == other.first);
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
