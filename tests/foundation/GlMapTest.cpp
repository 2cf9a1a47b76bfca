// GlMap: bucket counts and rehash points, iteration order against a model of
// the chain rules, key and value caches, assignment, the hash functors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlStringHash.h"
#include "foundation/stActorsInCollisionHash.h"
#include "foundation/tvkString.h"

namespace {

typedef GlMap<unsigned int, int, GlNumberHash<unsigned int> > NumberMap;
typedef GlMapIterator<unsigned int, int, GlNumberHash<unsigned int> > NumberIterator;

// Primes of the table, from a sieve: every 22nd prime from the 11th.
const std::vector<uint32_t>& SievedTable() {
  // Built once, on first use. A sieve up to 310000 counts primes in order and keeps the 11th, the
  // 33rd, the 55th and so on, up to the 25993rd.
  static std::vector<uint32_t> table = [] {
    const uint32_t limit = 310000;
    std::vector<bool> composite(limit, false);
    std::vector<uint32_t> result;
    int nth = 0;
    for (uint32_t i = 2; i < limit; ++i) {
      if (composite[i]) continue;
      ++nth;
      if (nth >= 11 && (nth - 11) % 22 == 0 && nth <= 25993) result.push_back(i);
      // i * i is taken in 64 bits because, for i near 310000, it exceeds 32 bits.
      for (uint64_t j = static_cast<uint64_t>(i) * i; j < limit; j += i) composite[j] = true;
    }
    return result;
  }();
  return table;
}

// Returns the first table prime not below n, or 0 when n is past the largest, a case callers must
// handle.
uint32_t SmallestTablePrimeAtLeast(uint64_t n) {
  for (uint32_t p : SievedTable()) {
    if (p >= n) return p;
  }
  return 0;
}

// The map's rules written out plainly: head insertion, the load check before
// inserting, and the gather-then-refill rehash.
class ModelMap {
 public:
  // Starts at the table prime for the requested size, as the map does: 64 gives 137, and any size
  // up to 31, including 0, gives 31.
  explicit ModelMap(uint32_t size, uint32_t grow) : bucketCount(SmallestTablePrimeAtLeast(size)), grow(grow) {
    chains.resize(bucketCount);
  }

  void Add(uint32_t key) {
    // A key already present neither counts toward the load nor triggers a rehash.
    if (Contains(key)) return;
    // The load counts the item about to go in, in whole percent. With 137 buckets, 82 items give
    // 8300 / 137 = 60 and nothing changes, while 83 give 8400 / 137 = 61 > 60, so the table grows
    // first.
    uint64_t load = (static_cast<uint64_t>(items) * 100 + 100) / bucketCount;
    // The new size is four times the larger of the item and bucket counts. At 83 items in 137
    // buckets that asks for 548, and the next table prime is 661.
    if (load > grow) Rehash(std::max<uint64_t>(4ull * items, 4ull * bucketCount));
    auto& chain = chains[key % bucketCount];
    // New keys go to the head of their chain, so within a chain the latest key comes first.
    chain.insert(chain.begin(), key);
    ++items;
  }

  bool Remove(uint32_t key) {
    auto& chain = chains[key % bucketCount];
    auto it = std::find(chain.begin(), chain.end(), key);
    if (it == chain.end()) return false;
    chain.erase(it);
    --items;
    return true;
  }

  bool Contains(uint32_t key) const {
    const auto& chain = chains[key % bucketCount];
    return std::find(chain.begin(), chain.end(), key) != chain.end();
  }

  // Returns the order the map walks in: buckets by index, each chain from head to tail.
  std::vector<uint32_t> Order() const {
    std::vector<uint32_t> order;
    for (const auto& chain : chains) order.insert(order.end(), chain.begin(), chain.end());
    return order;
  }

  uint32_t bucketCount;
  uint32_t grow;
  int items = 0;

 private:
  // gathered collects keys in iteration order. Walking it backwards and inserting each key at its
  // chain's head leaves keys that share a new chain in the same relative order as before.
  void Rehash(uint64_t size) {
    uint32_t fresh = SmallestTablePrimeAtLeast(size);
    // Past the end of the table the largest prime is used. If that is no larger than the current
    // count, nothing moves and chains just lengthen.
    if (fresh == 0) fresh = SievedTable().back();
    if (fresh <= bucketCount) return;
    std::vector<uint32_t> gathered;  // front of the list = back of the vector
    for (const auto& chain : chains) {
      for (uint32_t key : chain) gathered.push_back(key);
    }
    bucketCount = fresh;
    chains.assign(bucketCount, {});
    for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) {
      auto& chain = chains[*it % bucketCount];
      chain.insert(chain.begin(), *it);
    }
  }

  // One vector per bucket, head first.
  std::vector<std::vector<uint32_t> > chains;
};

std::vector<uint32_t> IterationOrder(const NumberMap& map) {
  std::vector<uint32_t> order;
  NumberIterator it(map);
  for (it.Begin(); !it.Done(); it.Next()) order.push_back(it.Key());
  return order;
}

std::vector<uint32_t> KeyCacheOrder(NumberMap& map) {
  std::vector<uint32_t> order;
  // GetKeys hands back an array of key pointers ended by a null.
  for (unsigned int** key = map.GetKeys(); *key; ++key) order.push_back(**key);
  return order;
}

TEST(GlMap, DefaultMapHas137BucketsAndNoArrayUntilTheFirstAdd) {
  NumberMap map(64, 60);
  // 64 rounds up to the table prime 137. The bucket array itself is allocated only by the first
  // Add, and Find on the empty map leaves it unallocated.
  EXPECT_EQ(map.numBuckets, 137u);
  EXPECT_EQ(map.buckets, nullptr);
  EXPECT_EQ(map.Find(5), nullptr);
  EXPECT_EQ(map.buckets, nullptr);
  int out = 0;
  EXPECT_FALSE(map.Lookup(5, &out));
  EXPECT_FALSE(map.Remove(5));
  EXPECT_TRUE(map.Add(5, 50));
  ASSERT_NE(map.buckets, nullptr);
  EXPECT_EQ(map.numItems, 1);
}

TEST(GlMap, RehashesAt83And403And1621Items) {
  NumberMap map(64, 60);
  struct Point {
    int storedBeforeAdd;
    uint32_t bucketsAfter;
  };
  // The same rule gives each point. At 403 items, 40400 / 661 = 61, which asks for 2644 and gets
  // 2659. At 1621 items, 162200 / 2659 = 61, which asks for 10636 and gets 10733.
  const Point points[] = {{83, 661}, {403, 2659}, {1621, 10733}};
  unsigned int key = 0;
  for (const Point& point : points) {
    // Every add before the point must leave the bucket count unchanged.
    while (map.numItems < point.storedBeforeAdd) {
      uint32_t before = map.numBuckets;
      map.Add(key++, 0);
      ASSERT_EQ(map.numBuckets, before) << "early rehash at " << map.numItems;
    }
    map.Add(key++, 0);
    EXPECT_EQ(map.numBuckets, point.bucketsAfter);
  }
}

TEST(GlMap, BucketCountsFollowTheLoadRuleForOtherSizesAndGrowths) {
  struct Case {
    int size;
    int grow;
  };
  // Sizes 0 and 31 both start at the smallest table prime, and growth 100 lets the load reach 100
  // percent before a rehash.
  const Case cases[] = {{0, 60}, {64, 60}, {100, 80}, {1000, 30}, {31, 100}};
  for (const Case& c : cases) {
    NumberMap map(c.size, c.grow);
    ModelMap model(c.size, c.grow);
    ASSERT_EQ(map.numBuckets, model.bucketCount);
    for (unsigned int key = 0; key < 5000; ++key) {
      map.Add(key * 7, 0);
      model.Add(key * 7);
      ASSERT_EQ(map.numBuckets, model.bucketCount) << "size " << c.size << " grow " << c.grow << " key " << key;
    }
  }
}

TEST(GlMap, IterationOrderMatchesTheChainRulesThroughInsertsRemovalsAndRehashes) {
  std::mt19937 random(1234);
  NumberMap map(64, 60);
  ModelMap model(64, 60);
  for (int step = 0; step < 20000; ++step) {
    // Keys cluster so that chains share buckets, removals hit often.
    uint32_t key = random() % 3 == 0 ? (random() % 40) * 137 : random() % 4000;
    if (random() % 4 == 0) {
      ASSERT_EQ(map.Remove(key), model.Remove(key));
    } else {
      ASSERT_TRUE(map.Add(key, static_cast<int>(key) + 1));
      model.Add(key);
    }
    ASSERT_EQ(map.numItems, model.items);
    ASSERT_EQ(map.numBuckets, model.bucketCount);
    if (step % 500 == 0) {
      ASSERT_EQ(IterationOrder(map), model.Order()) << "step " << step;
      ASSERT_EQ(KeyCacheOrder(map), model.Order()) << "step " << step;
    }
  }
  EXPECT_EQ(IterationOrder(map), model.Order());
  for (uint32_t key : model.Order()) {
    // Values were stored as key + 1, so each surviving key must still find its own value.
    int* value = map.Find(key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, static_cast<int>(key) + 1);
  }
}

TEST(GlMap, KeysSharingAChainComeLatestFirstAndRehashKeepsTheRule) {
  NumberMap map(64, 60);
  map.Add(5, 1);
  map.Add(5 + 137, 2);
  map.Add(5 + 274, 3);
  map.Add(1, 4);
  // 5, 142 and 279 all fall in bucket 5 of 137 and come out latest first, after 1 from the lower
  // bucket 1.
  EXPECT_EQ(IterationOrder(map), (std::vector<uint32_t>{1, 5 + 274, 5 + 137, 5}));
  // Keys that share a chain after a rehash keep their old iteration order
  // (gathered onto a list front first, then refilled at the chain heads).
  NumberMap grown(64, 60);
  // 83 keys fit in 137 buckets without a rehash. 661 leaves remainder 113 mod 137, so the
  // multiples scatter over the buckets and iterate out of ascending order.
  for (unsigned int key = 0; key < 83; ++key) grown.Add(key * 661, static_cast<int>(key));
  ASSERT_EQ(grown.numBuckets, 137u);
  std::vector<uint32_t> expected = IterationOrder(grown);
  std::vector<uint32_t> ascending = expected;
  std::sort(ascending.begin(), ascending.end());
  ASSERT_NE(expected, ascending);  // 661 is not a multiple of 137: the old order is mixed
  // The 84th add rehashes to 661 buckets, where every key is a multiple of 661 and lands in one
  // chain in bucket 0.
  grown.Add(83 * 661, 83);
  ASSERT_EQ(grown.numBuckets, 661u);
  expected.insert(expected.begin(), 83 * 661);  // added after the rehash, at the head
  EXPECT_EQ(IterationOrder(grown), expected);
}

TEST(GlMap, AddOfAnExistingKeyReplacesTheValueOnly) {
  NumberMap map;
  map.Add(7, 1);
  map.Add(8, 2);
  std::vector<uint32_t> before = IterationOrder(map);
  // A repeated key still returns true, and the count and chain order stay as they were.
  EXPECT_TRUE(map.Add(7, 99));
  EXPECT_EQ(map.numItems, 2);
  EXPECT_EQ(*map.Find(7), 99);
  EXPECT_EQ(IterationOrder(map), before);
}

TEST(GlMap, FindOrAddAndLookup) {
  GlMap<unsigned int, int, GlNumberHash<unsigned int> > map;
  // FindOrAdd on a missing key adds a zeroed value and returns a pointer to it. The second call
  // returns the same pointer without adding.
  int* added = map.FindOrAdd(3);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(*added, 0);
  *added = 12;
  EXPECT_EQ(map.FindOrAdd(3), added);
  EXPECT_EQ(map.numItems, 1);
  int out = -1;
  EXPECT_TRUE(map.Lookup(3, &out));
  EXPECT_EQ(out, 12);
}

TEST(GlMap, CachesFollowAddsRemovalsAndClears) {
  NumberMap map;
  // The caches exist even for an empty map, holding just the ending null.
  unsigned int** keys = map.GetKeys();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys[0], nullptr);
  int** values = map.GetValues();
  EXPECT_EQ(values[0], nullptr);

  map.Add(1, 10);
  map.Add(2, 20);
  EXPECT_EQ(KeyCacheOrder(map), IterationOrder(map));
  map.GetValues();
  // A new key after both caches were built shows in both.
  map.Add(3, 30);
  std::vector<uint32_t> keysNow = KeyCacheOrder(map);
  EXPECT_EQ(keysNow, IterationOrder(map));
  std::vector<int> valuesNow;
  for (int** value = map.GetValues(); *value; ++value) valuesNow.push_back(**value);
  ASSERT_EQ(valuesNow.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(valuesNow[i], static_cast<int>(keysNow[i]) * 10);

  // Only one cache asked for after the add: the other is rebuilt too.
  map.Add(4, 40);
  map.GetValues();
  EXPECT_EQ(KeyCacheOrder(map).size(), 4u);

  // A removal shows in both caches, which then leave out the removed value 20.
  map.Remove(2);
  EXPECT_EQ(KeyCacheOrder(map), IterationOrder(map));
  std::vector<int> afterRemove;
  for (int** value = map.GetValues(); *value; ++value) afterRemove.push_back(**value);
  EXPECT_EQ(afterRemove.size(), 3u);
  EXPECT_EQ(std::count(afterRemove.begin(), afterRemove.end(), 20), 0);

  // After Clear the key cache is empty, and it picks up later adds.
  map.Clear();
  EXPECT_EQ(map.GetKeys()[0], nullptr);
  map.Add(9, 90);
  EXPECT_EQ(KeyCacheOrder(map), std::vector<uint32_t>{9});
}

TEST(GlMap, CachePointersAddressTheStoredItems) {
  NumberMap map;
  for (unsigned int key = 0; key < 200; ++key) map.Add(key, static_cast<int>(key));
  unsigned int** keys = map.GetKeys();
  int** values = map.GetValues();
  for (int i = 0; i < map.numItems; ++i) {
    // keys[i] and values[i] belong to the same stored item, and Find returns that same value
    // pointer.
    EXPECT_EQ(map.Find(*keys[i]), values[i]);
  }
}

TEST(GlMap, RemoveOfTheOnlyItemKeepsTheArrayClearFreesIt) {
  NumberMap map;
  map.Add(42, 1);
  // Removing the last item empties every bucket but keeps the array, and a second Remove finds
  // nothing.
  EXPECT_TRUE(map.Remove(42));
  EXPECT_EQ(map.numItems, 0);
  ASSERT_NE(map.buckets, nullptr);
  for (uint32_t b = 0; b < map.numBuckets; ++b) EXPECT_EQ(map.buckets[b], nullptr);
  EXPECT_FALSE(map.Remove(42));

  for (unsigned int key = 0; key < 100; ++key) map.Add(key, 0);
  uint32_t grown = map.numBuckets;
  ASSERT_GT(grown, 137u);
  // Clear frees the array but keeps the grown bucket count, and the next Add allocates at that
  // count.
  map.Clear();
  EXPECT_EQ(map.buckets, nullptr);
  EXPECT_EQ(map.numItems, 0);
  EXPECT_EQ(map.numBuckets, grown);
  map.Add(1, 1);
  EXPECT_EQ(map.numBuckets, grown);
  EXPECT_NE(map.buckets, nullptr);
}

TEST(GlMap, AssignmentCopiesInIterationOrderAndSelfAssignmentKeepsTheMap) {
  NumberMap source;
  for (unsigned int key = 0; key < 300; ++key) source.Add(key * 13, static_cast<int>(key));
  NumberMap copy;
  copy.Add(99999, 1);
  // Assignment drops the copy's own items, here 99999, before taking the source's.
  copy = source;
  EXPECT_EQ(copy.numItems, source.numItems);
  EXPECT_EQ(copy.Find(99999), nullptr);
  // The copy is refilled by Add in the source's order: model it.
  ModelMap model(64, 60);
  // Feeding the source's keys, in iteration order, into a fresh model predicts the copy's chains,
  // including the rehashes it goes through.
  for (uint32_t key : IterationOrder(source)) model.Add(key);
  EXPECT_EQ(IterationOrder(copy), model.Order());
  for (unsigned int key = 0; key < 300; ++key) EXPECT_EQ(*copy.Find(key * 13), static_cast<int>(key));

  std::vector<uint32_t> before = IterationOrder(source);
  NumberMap& alias = source;
  // Assigning a map to itself through an alias must keep all 300 items in their order.
  source = alias;
  EXPECT_EQ(source.numItems, 300);
  EXPECT_EQ(IterationOrder(source), before);

  // Copy construction ends with the same bucket count as the source.
  NumberMap copied(source);
  EXPECT_EQ(copied.numBuckets, source.numBuckets);
  EXPECT_EQ(copied.numItems, 300);
}

TEST(GlMap, BucketCountsBeyondTheLastPrimeStayAtIt) {
  // 400000 is past the last table prime, 299951, so the map starts at that prime.
  NumberMap huge(400000, 60);
  EXPECT_EQ(huge.numBuckets, 299951u);
  huge.Add(1, 1);
  EXPECT_EQ(*huge.Find(1), 1);

  // A map whose growth asks for more than the table holds keeps working with
  // the largest count and longer chains.
  NumberMap map(100000, 60);
  ModelMap model(100000, 60);
  // The first rehash from about 100000 buckets asks for more than the table holds, so map and
  // model jump to 299951. Later rehashes change nothing, and chains grow longer.
  for (unsigned int key = 0; key < 250000; ++key) {
    map.Add(key, static_cast<int>(key));
    model.Add(key);
  }
  EXPECT_EQ(map.numBuckets, 299951u);
  EXPECT_EQ(map.numBuckets, model.bucketCount);
  for (unsigned int key = 0; key < 250000; key += 997) ASSERT_EQ(*map.Find(key), static_cast<int>(key));
  EXPECT_EQ(IterationOrder(map), model.Order());
}

TEST(GlMap, NegativeSizeIsTheSmallestMap) {
  NumberMap map(-5, 60);
  // A negative size gives the smallest table prime, 31.
  EXPECT_EQ(map.numBuckets, 31u);
}

// ---------------------------------------------------------------------------
// String keys.

typedef GlMap<tvkString, int, GlStringHash> NameMap;

// The hash rule over 16-bit units, computed here from the text.
uint32_t RuleHash(const std::u16string& units) {
  // Each unit is ORed in after shifting the previous bits left by one, and only the first 32 units
  // count. For "ab", h is 0x61, then (0x61 << 1) | 0x62 = 0xE2. Texts that share their first 32
  // units hash alike.
  uint32_t h = 0;
  for (size_t i = 0; i < units.size() && i < 32; ++i) h = (h << 1) | units[i];
  return h;
}

std::u16string UnitsOfNarrow(const std::string& text) {
  std::u16string units;
  // Each char is sign-extended to a 16-bit unit, so a byte of 0x80 or above becomes 0xFF80 to
  // 0xFFFF, not 0x0080 to 0x00FF.
  for (char c : text) units.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
  return units;
}

TEST(GlMap, StringHashFollowsTheRuleForNamesTextsAndLongNames) {
  // The texts cover one character, lengths just under, at and past the 32-unit window, a byte
  // above 0x7F, and the empty text.
  const std::string texts[] = {"a", "enemy.1234", "view", std::string("caf\xE9"), std::string(31, 'x'),
                               std::string(32, 'y'), std::string(45, 'z') + "tail", ""};
  for (const std::string& text : texts) {
    uint32_t expected = RuleHash(UnitsOfNarrow(text));
    tvkString name(text.c_str());
    EXPECT_EQ(GlStringHash(name).hashValue, expected) << text;
    EXPECT_EQ(GlStringHash(text.c_str()).hashValue, expected) << text;
  }
  // A null text hashes to 0.
  EXPECT_EQ(GlStringHash(static_cast<const char*>(nullptr)).hashValue, 0u);
}

TEST(GlMap, NamesWithHighBytesAreFoundByNarrowText) {
  NameMap map;
  // Keys with bytes above 0x7F are stored from narrow strings and must be found again by plain
  // char text. A similar name without that byte is not found.
  map.Add(tvkString("caf\xE9"), 1);
  map.Add(tvkString("\xFF\x80name"), 2);
  map.Add(tvkString("plain"), 3);
  ASSERT_NE(map.Find("caf\xE9"), nullptr);
  EXPECT_EQ(*map.Find("caf\xE9"), 1);
  EXPECT_EQ(*map.Find("\xFF\x80name"), 2);
  EXPECT_EQ(*map.Find(tvkString("plain")), 3);
  EXPECT_EQ(map.Find("cafe"), nullptr);
  EXPECT_EQ(map.Find(""), nullptr);
}

TEST(GlMap, NameKeysFoundAfterManyInsertsAndRemovals) {
  NameMap map;
  // 3000 adds take the name map past all three rehash points worked out above, before half the
  // keys are removed.
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    snprintf(name, sizeof name, "enemy.%d", i);
    map.Add(tvkString(name), i);
  }
  for (int i = 0; i < 3000; i += 2) {
    char name[32];
    snprintf(name, sizeof name, "enemy.%d", i);
    ASSERT_TRUE(map.Remove(tvkString(name)));
  }
  EXPECT_EQ(map.numItems, 1500);
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    snprintf(name, sizeof name, "enemy.%d", i);
    int* value = map.Find(name);
    if (i % 2 == 0) {
      EXPECT_EQ(value, nullptr) << name;
    } else {
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(*value, i);
    }
  }
}

// The chain rules with name keys, hashed by the rule above.
class NameModel {
 public:
  // Keeps the same load check, the same growth to four times the larger count and the same
  // gather-then-refill rehash as ModelMap. It starts at 137 buckets with growth 60.
  void Add(const std::string& key) {
    if (Contains(key)) return;
    uint64_t load = (static_cast<uint64_t>(items) * 100 + 100) / bucketCount;
    if (load > 60) {
      uint32_t fresh = SmallestTablePrimeAtLeast(std::max<uint64_t>(4ull * items, 4ull * bucketCount));
      if (fresh > bucketCount) {
        std::vector<std::string> gathered;
        for (const auto& chain : chains) gathered.insert(gathered.end(), chain.begin(), chain.end());
        bucketCount = fresh;
        chains.assign(bucketCount, {});
        for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) Chain(*it).insert(Chain(*it).begin(), *it);
      }
    }
    Chain(key).insert(Chain(key).begin(), key);
    ++items;
  }
  bool Remove(const std::string& key) {
    auto& chain = Chain(key);
    auto it = std::find(chain.begin(), chain.end(), key);
    if (it == chain.end()) return false;
    chain.erase(it);
    --items;
    return true;
  }
  bool Contains(const std::string& key) {
    auto& chain = Chain(key);
    return std::find(chain.begin(), chain.end(), key) != chain.end();
  }
  // Clear keeps the bucket count, as the map's Clear does.
  void Clear() {
    chains.assign(bucketCount, {});
    items = 0;
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const auto& chain : chains) order.insert(order.end(), chain.begin(), chain.end());
    return order;
  }

  uint32_t bucketCount = 137;
  int items = 0;

 private:
  std::vector<std::string>& Chain(const std::string& key) {
    // Chains are picked by the rule hash of the sign-extended units, modulo the bucket count.
    return chains[RuleHash(UnitsOfNarrow(key)) % bucketCount];
  }
  std::vector<std::vector<std::string> > chains = std::vector<std::vector<std::string> >(137);
};

std::vector<std::string> NameOrder(const NameMap& map) {
  std::vector<std::string> order;
  GlMapIterator<tvkString, int, GlStringHash> it(map);
  // Rebuilds each key from its narrow buffer and stored length.
  for (it.Begin(); !it.Done(); it.Next()) order.push_back(std::string(it.Key().charBuf, it.Key().length));
  return order;
}

TEST(GlMap, NameKeysKeepTheChainOrderThroughInsertsRemovalsAndClears) {
  std::mt19937 random(77);
  // The last base is longer than the 32-unit hash window, so every name built on it hashes alike
  // and they all share one chain.
  const char* bases[] = {"enemy", "e\xE9", "bullet", "x", "a-very-long-actor-name-beyond-the-hash-window"};
  NameMap map;
  NameModel model;
  auto name = [&](uint32_t n) {
    char text[96];
    snprintf(text, sizeof text, "%s.%u", bases[n % 5], n);
    return std::string(text);
  };
  for (int step = 0; step < 40000; ++step) {
    // Keys come from 6000 names, spread over the five bases by n mod 5.
    std::string key = name(random() % 6000);
    // Six in ten steps add and three remove. The remaining step clears when the step number is
    // divisible by 97, and otherwise looks the key up both as a string and as text.
    int op = random() % 10;
    if (op < 6) {
      // The stored value is the key's length, which the final loop checks.
      ASSERT_TRUE(map.Add(tvkString(key.c_str()), static_cast<int>(key.size())));
      model.Add(key);
    } else if (op < 9) {
      ASSERT_EQ(map.Remove(tvkString(key.c_str())), model.Remove(key)) << key;
    } else if (step % 97 == 0) {
      map.Clear();
      model.Clear();
    } else {
      int* byKey = map.Find(tvkString(key.c_str()));
      int* byText = map.Find(key.c_str());
      ASSERT_EQ(byKey, byText);
      // The string and text lookups must land on the same stored value, and must hit exactly when
      // the model holds the key.
      ASSERT_EQ(byKey != nullptr, model.Contains(key)) << key;
    }
    ASSERT_EQ(map.numItems, model.items);
    ASSERT_EQ(map.numBuckets, model.bucketCount);
    if (step % 2000 == 0) {
      ASSERT_EQ(NameOrder(map), model.Order()) << "step " << step;
    }
  }
  ASSERT_EQ(NameOrder(map), model.Order());
  for (const std::string& key : model.Order()) {
    int* value = map.Find(key.c_str());
    ASSERT_NE(value, nullptr) << key;
    EXPECT_EQ(*value, static_cast<int>(key.size()));
  }
}

TEST(GlMap, WideAndWidenedProbesFindTheirKeysInLargeMaps) {
  NameMap map;
  for (int i = 0; i < 200; ++i) {
    char text[32];
    snprintf(text, sizeof text, "caf\xE9.%d", i);
    map.Add(tvkString(text), i);
  }
  std::vector<unsigned short> units = {0x4E2D, 'k', 'e', 'y', 0};
  tvkString wideKey(units.data());
  // A unit above 0xFF makes the string wide, mode 1, and a separate wide string with the same
  // units finds it.
  ASSERT_EQ(wideKey.mode, 1);
  map.Add(wideKey, 1000);
  tvkString wideProbe(units.data());
  ASSERT_NE(map.Find(wideProbe), nullptr);
  EXPECT_EQ(*map.Find(wideProbe), 1000);
  wideProbe.GetCharBuf();  // a narrow copy changes nothing
  ASSERT_NE(map.Find(wideProbe), nullptr);

  tvkString widened("caf\xE9.17");
  // Widening a narrow string switches it to mode 1 but keeps its hash, so it finds the key added
  // from narrow text.
  widened.GetWideBuf();
  ASSERT_EQ(widened.mode, 1);
  ASSERT_NE(map.Find(widened), nullptr);
  EXPECT_EQ(*map.Find(widened), 17);
  tvkString asciiWide(tvkString("plain"));
  map.Add(asciiWide, 5);
  // The key was added while narrow and widened only afterwards. Lookup and removal by the widened
  // string still match it.
  asciiWide.GetWideBuf();
  ASSERT_NE(map.Find(asciiWide), nullptr);
  EXPECT_NE(map.Find("plain"), nullptr);
  EXPECT_TRUE(map.Remove(asciiWide));
  EXPECT_EQ(map.Find("plain"), nullptr);
}

TEST(GlMap, IndexHashAgreesForNarrowTextsAndStrings) {
  const char* texts[] = {"", "a", "enemy.1234", "exactly8", "sixteen-chars-xx", "caf\xE9", "longer than thirty-two characters in all"};
  for (const char* text : texts) {
    tvkString narrow(text);
    // IndexHash must give the same value for a char pointer, a narrow string and a widened one.
    // The last check shows that neighbouring names differ.
    EXPECT_EQ(GlStringHash::IndexHash(narrow), GlStringHash::IndexHash(text)) << text;
    tvkString widened(narrow);
    widened.GetWideBuf();
    EXPECT_EQ(GlStringHash::IndexHash(widened), GlStringHash::IndexHash(text)) << text;
  }
  EXPECT_NE(GlStringHash::IndexHash("enemy.1234"), GlStringHash::IndexHash("enemy.1235"));
}

TEST(GlMap, ClassValuesAreAssignedAndCopied) {
  GlMap<tvkString, tvkString, GlStringHash> map;
  map.Add(tvkString("a"), tvkString("alpha"));
  tvkString* added = map.FindOrAdd(tvkString("b"));
  ASSERT_NE(added, nullptr);
  // FindOrAdd gives a default-constructed tvkString for a new key.
  EXPECT_TRUE(*added == tvkString());
  GlMap<tvkString, tvkString, GlStringHash> copy;
  // Assignment carries the string values into the copy.
  copy = map;
  EXPECT_TRUE(*copy.Find("a") == tvkString("alpha"));
}

// ---------------------------------------------------------------------------
// Number, pointer and pair keys.

TEST(GlMap, ShortNumberHashUsesTheLow16BitsButKeysCompareWhole) {
  enum Key { kLow = 5, kHigh = 5 + 65536 };
  Key high = kHigh;
  // GlNumberHash<unsigned short> keeps the low 16 bits, so 5 + 65536 hashes to 5.
  EXPECT_EQ(GlNumberHash<unsigned short>(high).hashValue, 5u);
  GlMap<Key, int, GlNumberHash<unsigned short> > map;
  map.Add(kLow, 1);
  map.Add(kHigh, 2);
  EXPECT_EQ(map.numItems, 2);
  EXPECT_EQ(*map.Find(kLow), 1);
  EXPECT_EQ(*map.Find(kHigh), 2);
  // Both keys hash to 5: one chain of exactly the two in bucket 5.
  ASSERT_NE(map.buckets[5], nullptr);
  ASSERT_NE(map.buckets[5]->next, nullptr);
  EXPECT_EQ(map.buckets[5]->next->next, nullptr);
  // Summing the two chain keys checks that both are present without relying on which came first.
  const int chainKeys = int(map.buckets[5]->key) + int(map.buckets[5]->next->key);
  EXPECT_EQ(int(kLow) + int(kHigh), chainKeys);
  EXPECT_NE(map.buckets[5]->key, map.buckets[5]->next->key);
  // A signed -1 hashes to all ones, and a value that fits in 8 bits hashes to itself.
  EXPECT_EQ(GlNumberHash<int>(-1).hashValue, 0xFFFFFFFFu);
  EXPECT_EQ(GlNumberHash<unsigned char>(200).hashValue, 200u);
}

TEST(GlMap, PointerKeys) {
  int objects[64];
  // The pointer hash is the address cut to 32 bits.
  EXPECT_EQ(GlPointerHash<int*>(&objects[3]).hashValue,
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&objects[3])));
  GlMap<int*, char, GlPointerHash<int*> > set;
  for (int& object : objects) set.Add(&object, 1);
  EXPECT_EQ(set.numItems, 64);
  for (int& object : objects) EXPECT_NE(set.Find(&object), nullptr);
  int other = 0;
  EXPECT_EQ(set.Find(&other), nullptr);
}

// A record of two pointers in the form the actor code keeps its pairs.
struct TestPair {
  void* a;
  void* b;
  // Equality ignores order, matching a hash that gives both orders the same value.
  bool operator==(const TestPair& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

TEST(GlMap, ActorPairsHashAlikeInEitherOrderAndMatchInEitherOrder) {
  int x = 0, y = 0, z = 0;
  TestPair xy{&x, &y};
  TestPair yx{&y, &x};
  EXPECT_EQ(stActorsInCollisionHash(xy).hashValue, stActorsInCollisionHash(yx).hashValue);
  EXPECT_EQ(stActorsInCollisionHash(TestPair{nullptr, nullptr}).hashValue, 0u);

  GlMap<TestPair, char, stActorsInCollisionHash> pairs;
  pairs.Add(xy, 1);
  // The reversed pair counts as the same key, so the second Add replaces the value, leaving one
  // item that holds 2.
  pairs.Add(yx, 2);
  EXPECT_EQ(pairs.numItems, 1);
  EXPECT_EQ(*pairs.Find(xy), 2);
  EXPECT_EQ(pairs.Find(TestPair{&x, &z}), nullptr);
  // Removal by the reversed pair also matches.
  EXPECT_TRUE(pairs.Remove(yx));
  EXPECT_EQ(pairs.numItems, 0);
}

// Pairs of actors from one allocator: a plain sum of addresses gives many
// distinct pairs the same sum (a+d == b+c for evenly spaced actors); the
// hash must spread them over the buckets.
TEST(GlMap, DistinctActorPairsWithEqualAddressSumsSpreadOverBuckets) {
  constexpr int kActors = 40;
  constexpr uint32_t kBuckets = 64;
  // Aligned to 64, so every actor address is a multiple of 64 and any pair's sum is too.
  alignas(64) static char block[kActors * 64];
  int bucketUse[kBuckets] = {};
  int pairs = 0;
  // 40 actors give 40 x 39 / 2 = 780 distinct pairs.
  for (int a = 0; a < kActors; ++a) {
    for (int b = a + 1; b < kActors; ++b) {
      TestPair pair{reinterpret_cast<int*>(block + a * 64), reinterpret_cast<int*>(block + b * 64)};
      ++bucketUse[stActorsInCollisionHash(pair).hashValue % kBuckets];
      ++pairs;
    }
  }
  // A plain sum puts all 780 pairs into the 77 sums a + b that 64-byte
  // spacing allows, which fall into a single bucket modulo 64. Spread, no
  // bucket holds more than three times its share.
  int fullest = 0;
  for (uint32_t b = 0; b < kBuckets; ++b) fullest = bucketUse[b] > fullest ? bucketUse[b] : fullest;
  // 3 x 780 / 64 = 36 in integer division, so no bucket may take more than 36 pairs.
  EXPECT_LE(fullest, 3 * pairs / static_cast<int>(kBuckets));
}

}  // namespace
