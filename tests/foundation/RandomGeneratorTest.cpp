// RandomGenerator: sequences match the shuffled linear-congruential rule
// (expected values worked out separately from the rule, not by this code),
// reseeding restarts them, and NextBelow stays in range.
#include "foundation/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects n consecutive Next() values, advancing the generator's state by n draws.
std::vector<int> Draw(RandomGenerator& generator, int n) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i) values.push_back(generator.Next());
  return values;
}

}  // namespace

TEST(RandomGeneratorTest, SequencesFollowTheRule) {
  struct Case {
    int seed;
    std::vector<int> expect;
  };
  // Seeds 0 and 1 give many of the same values at different places, so each case checks the order
  // of values as well as the values; negative and large seeds are included.
  const Case cases[] = {
      {0, {38555, 58698, 20193, 3332, 54307, 29439, 6230, 61443, 14621, 27998, 17383, 16629}},
      {1, {54307, 29041, 37272, 39422, 6230, 38555, 61443, 14621, 27998, 17383, 29439, 10828}},
      {12345, {36898, 52653, 34998, 50075, 47017, 42709, 1649, 43899, 43258, 62256, 21975, 63479}},
      {-1, {26615, 63089, 33519, 42921, 58056, 38613, 45830, 13211, 55546, 13813, 12388, 35469}},
      {1000000, {58843, 15935, 60990, 47425, 57725, 12844, 31865, 44898, 11076, 36234, 23395, 5977}},
  };
  for (const Case& c : cases) {
    RandomGenerator generator(c.seed);
    EXPECT_EQ(Draw(generator, 12), c.expect) << "seed " << c.seed;
  }
}

TEST(RandomGeneratorTest, SameSeedSameSequenceAndReseedRestarts) {
  RandomGenerator a(777), b(777);
  std::vector<int> first = Draw(a, 100);
  EXPECT_EQ(first, Draw(b, 100));
  // SetSeed must restart the sequence exactly as a fresh generator with that seed would.
  a.SetSeed(777);
  EXPECT_EQ(Draw(a, 100), first);
  RandomGenerator c(778);
  // A neighbouring seed must give a different sequence.
  EXPECT_NE(Draw(c, 100), first);
}

TEST(RandomGeneratorTest, NextBelowIsNextModuloLow16Bits) {
  RandomGenerator reference(42), generator(42);
  // 0x10003 checks that only the low 16 bits of the range count: it must behave as 3.
  const unsigned ranges[] = {1, 2, 3, 7, 100, 65535, 0x10003 /* low bits 3 */};
  for (int round = 0; round < 50; ++round) {
    for (unsigned n : ranges) {
      // Both generators start at seed 42 and draw once per call, so reference.Next() predicts the
      // value that NextBelow reduces.
      unsigned expect = reference.Next() % (n & 0xFFFF);
      EXPECT_EQ(generator.NextBelow(n), expect) << n;
    }
  }
}

TEST(RandomGeneratorTest, NextBelowOneIsAlwaysZero) {
  RandomGenerator generator(9);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(generator.NextBelow(1), 0);
}

TEST(RandomGeneratorTest, ZeroRangeGivesZeroInsteadOfDividing) {
  RandomGenerator generator(5);
  EXPECT_EQ(generator.NextBelow(0), 0);
  // 0x10000 has zero low 16 bits, so it is treated like 0 and gives 0 as well.
  EXPECT_EQ(generator.NextBelow(0x10000), 0);
}
