/*
 * Seeds a 32-bit linear-congruential state, fills a 16-slot table from it and shuffles it; each
 * Next steps the state, picks a slot from bits 12-15, returns that slot and refills it with the
 * state's low 16 bits.
 */
#include "foundation/RandomGenerator.h"

RandomGenerator::RandomGenerator(int seed) { SetSeed(seed); }

void RandomGenerator::SetSeed(int seed) {
  state_ = static_cast<uint32_t>(seed);
  for (int i = 0; i < kTableSize; ++i) table_[i] = static_cast<uint16_t>(Step());
  for (int i = 0; i < kTableSize; ++i) {
    int j = (Step() >> 12) & 15;
    uint16_t kept = table_[i];
    table_[i] = table_[j];
    table_[j] = kept;
  }
}

uint16_t RandomGenerator::Next() {
  int j = (Step() >> 12) & 15;
  uint16_t result = table_[j];
  table_[j] = static_cast<uint16_t>(state_);
  return result;
}

uint16_t RandomGenerator::NextBelow(unsigned n) {
  uint16_t range = static_cast<uint16_t>(n);
  // A zero range would divide by zero; callers pass a positive count.
  if (range == 0) return 0;
  return static_cast<uint16_t>(Next() % range);
}
