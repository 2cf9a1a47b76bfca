// The prime table against an independent sieve, and LookupPrime's answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/PrimeTable.h"

namespace {

// Sieve of Eratosthenes over [0, limit); crossing off starts at i * i, computed in 64 bits because
// for i near 310000 the square passes the 32-bit range.
std::vector<uint32_t> SievePrimesBelow(uint32_t limit) {
  std::vector<bool> composite(limit, false);
  std::vector<uint32_t> primes;
  for (uint32_t i = 2; i < limit; ++i) {
    if (composite[i]) continue;
    primes.push_back(i);
    for (uint64_t j = static_cast<uint64_t>(i) * i; j < limit; j += i) composite[j] = true;
  }
  return primes;
}

// The table is every 22nd prime from the 11th: entry i is the (11 + 22 i)-th.
std::vector<uint32_t> ExpectedTable() {
  // 310000 leaves room above the last table prime, 299951, so every prime the table wants is in
  // the sieve.
  std::vector<uint32_t> primes = SievePrimesBelow(310000);
  std::vector<uint32_t> table;
  // nth counts from 1, hence primes[nth - 1]; stopping at 25993 = 11 + 22 * 1181 gives exactly
  // 1182 entries.
  for (size_t nth = 11; nth <= primes.size(); nth += 22) {
    if (nth > 25993) break;
    table.push_back(primes[nth - 1]);
  }
  return table;
}

TEST(PrimeTable, EveryEntryIsTheExpectedPrimeAndTheTableEndsWithZero) {
  std::vector<uint32_t> expected = ExpectedTable();
  ASSERT_EQ(expected.size(), 1182u);
  ASSERT_EQ(PrimeTableLength(), 1182);
  const uint32_t* table = PrimeTableValues();
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(table[i], expected[i]) << "entry " << i;
  // A zero after the last entry ends the table, so its storage holds 1183 values.
  EXPECT_EQ(table[1182], 0u);
  EXPECT_EQ(LargestTablePrime(), 299951u);
}

TEST(PrimeTable, NeighbouringEntriesLie106To408Apart) {
  const uint32_t* table = PrimeTableValues();
  uint32_t smallest = UINT32_MAX, largest = 0;
  for (int i = 1; i < PrimeTableLength(); ++i) {
    uint32_t gap = table[i] - table[i - 1];
    smallest = gap < smallest ? gap : smallest;
    largest = gap > largest ? gap : largest;
  }
  EXPECT_EQ(smallest, 106u);
  EXPECT_EQ(largest, 408u);
}

TEST(PrimeTable, LookupUpwardGivesTheSmallestValueAtLeastN) {
  struct Case {
    uint32_t n;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 31},          {1, 31},          {31, 31},         {32, 137},     {64, 137},
      {137, 137},       {138, 257},       {257, 257},       {299087, 299087}, {299088, 299371},
      {299951, 299951}, {299952, 0},      {UINT32_MAX, 0},
  };
  // LookupPrime(n, 1) returns the smallest table entry not below n, and 0 once n passes 299951; 32
  // giving 137 shows the answers are table entries, not every prime.
  for (const Case& c : cases) EXPECT_EQ(LookupPrime(c.n, 1), c.expected) << "n = " << c.n;
}

TEST(PrimeTable, LookupUpwardAgreesWithALinearScanEverywhere) {
  std::vector<uint32_t> table = ExpectedTable();
  size_t next = 0;
  // n only grows, so next only ever advances: the check stays linear over all 300001 values while
  // still giving the first entry at or above n.
  for (uint32_t n = 0; n <= 300000; ++n) {
    while (next < table.size() && table[next] < n) ++next;
    uint32_t expected = next < table.size() ? table[next] : 0;
    ASSERT_EQ(LookupPrime(n, 1), expected) << "n = " << n;
  }
}

TEST(PrimeTable, LookupDownwardAndExact) {
  // Direction -1 gives the largest entry not above n, so 0 below the first entry 31, and direction
  // 0 asks for an exact match, giving 0 when n is not in the table.
  EXPECT_EQ(LookupPrime(30, -1), 0u);
  EXPECT_EQ(LookupPrime(31, -1), 31u);
  EXPECT_EQ(LookupPrime(136, -1), 31u);
  EXPECT_EQ(LookupPrime(137, -1), 137u);
  EXPECT_EQ(LookupPrime(UINT32_MAX, -1), 299951u);
  EXPECT_EQ(LookupPrime(257, 0), 257u);
  EXPECT_EQ(LookupPrime(258, 0), 0u);
}

}  // namespace
