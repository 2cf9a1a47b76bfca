// Hash functor of actor-pair keys: the sum of the two pointers, each mixed
// first, so that pairs spread over the buckets (a plain sum of addresses
// from one allocator piles distinct pairs onto a few sums); the same for
// (a, b) and (b, a). It takes any record made of exactly two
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
    hashValue = Mix(reinterpret_cast<uintptr_t>(first)) + Mix(reinterpret_cast<uintptr_t>(second));
  }

  // A 64-bit finaliser: every address bit reaches every hash bit.
  static uint32_t Mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return static_cast<uint32_t>(value);
  }

  uint32_t hashValue;
};

#endif
