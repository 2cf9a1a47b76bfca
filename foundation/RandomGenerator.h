// Small shuffled linear-congruential generator for the game's random choices
// (a random path, a random tile frame): a 32-bit state and a table of 16
// 16-bit values drawn from it in shuffled order.
#ifndef TVK_FOUNDATION_RANDOMGENERATOR_H
#define TVK_FOUNDATION_RANDOMGENERATOR_H

#include <cstdint>

class RandomGenerator {
 public:
  explicit RandomGenerator(int seed);

  void SetSeed(int seed);
  // The next value, 0 .. 65535.
  uint16_t Next();
  // Next() modulo the low 16 bits of n; 0 when those bits are 0.
  uint16_t NextBelow(unsigned n);

 private:
  static constexpr uint32_t kMultiplier = 39421;
  static constexpr int kTableSize = 16;

  uint32_t Step() { return state_ = state_ * kMultiplier + 1; }

  uint32_t state_ = 0;
  uint16_t table_[kTableSize] = {};
};

#endif
