// Hash functor of pointer keys: the pointer value (its low 32 bits).
#ifndef TVK_FOUNDATION_GLPOINTERHASH_H
#define TVK_FOUNDATION_GLPOINTERHASH_H

#include <cstdint>

template <typename T>
class GlPointerHash {
 public:
  explicit GlPointerHash(T key) : hashValue(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key))) {}

  uint32_t hashValue;
};

#endif
