// Hash functor of integer keys: the key's value. The key converts to T first,
// so GlNumberHash<unsigned short> hashes the low 16 bits of a wider key.
#ifndef TVK_FOUNDATION_GLNUMBERHASH_H
#define TVK_FOUNDATION_GLNUMBERHASH_H

#include <cstdint>

template <typename T>
class GlNumberHash {
 public:
  explicit GlNumberHash(T key) : hashValue(static_cast<uint32_t>(key)) {}

  uint32_t hashValue;
};

#endif
