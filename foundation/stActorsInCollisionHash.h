// Hash functor of actor-pair keys: the sum of the two pointers modulo 2^32,
// the same for (a, b) and (b, a). It takes any record made of exactly two
// public pointer members (the actor code's pair records); such a record's
// equality must treat (a, b) and (b, a) as one key.
#ifndef TVK_FOUNDATION_STACTORSINCOLLISIONHASH_H
#define TVK_FOUNDATION_STACTORSINCOLLISIONHASH_H

#include <cstdint>

class stActorsInCollisionHash {
 public:
  template <typename Pair>
  explicit stActorsInCollisionHash(const Pair& pair) : hashValue(0) {
    const auto& [first, second] = pair;
    hashValue = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first) + reinterpret_cast<uintptr_t>(second));
  }

  uint32_t hashValue;
};

#endif
