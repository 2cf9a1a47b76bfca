// GlGrowArray: capacities follow powers of two, SetCount keeps or reallocates
// storage as described, and index errors change nothing.
#include "foundation/GlGrowArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Items are 0, 10, 20 and so on, so a kept slot at index i must still hold i * 10. Capacity is the
// smallest power of two not below n.
GlGrowArray<int> Filled(int n) {
  GlGrowArray<int> array;
  for (int i = 0; i < n; ++i) array.PushBack(i * 10);
  return array;
}

// Copies just the first Count items and ignores spare capacity.
std::vector<int> Contents(const GlGrowArray<int>& array) {
  return std::vector<int>(array.Items(), array.Items() + array.Count());
}

// Counts live objects so that the tests see every slot constructed and
// destroyed with the storage.
struct Tracked {
  // Shared by every Tracked, so a test zeroes it before counting.
  static int live;
  int value = -1;
  Tracked() { ++live; }
  Tracked(const Tracked& other) : value(other.value) { ++live; }
  // Assignment copies the value without touching the count, so only construction and destruction
  // change it.
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked& other) const { return value == other.value; }
};
int Tracked::live = 0;

}  // namespace

TEST(GlGrowArrayTest, StartsEmptyWithoutStorage) {
  GlGrowArray<int> array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 0);
  EXPECT_EQ(array.Items(), nullptr);
}

TEST(GlGrowArrayTest, PushBackDoublesCapacityAndReturnsIndex) {
  GlGrowArray<int> array;
  // Expected capacity after the k-th push: the smallest power of two >= k.
  for (int k = 1; k <= 33; ++k) {
    // PushBack returns the index of the new item, k - 1 for the k-th push. 33 pushes pass through
    // every doubling up to 64.
    EXPECT_EQ(array.PushBack(k), k - 1);
    int power = 1;
    while (power < k) power *= 2;
    EXPECT_EQ(array.Capacity(), power) << "after push " << k;
    EXPECT_EQ(array.Count(), k);
  }
  for (int i = 0; i < 33; ++i) EXPECT_EQ(array[i], i + 1);
}

TEST(GlGrowArrayTest, FifthPushReallocatesToEight) {
  GlGrowArray<int> array = Filled(4);
  const int* before = array.Items();
  EXPECT_EQ(array.Capacity(), 4);
  array.PushBack(99);
  EXPECT_EQ(array.Capacity(), 8);
  // Growth moves the items to new storage, so the items pointer changes.
  EXPECT_NE(array.Items(), before);
  EXPECT_EQ(Contents(array), (std::vector<int>{0, 10, 20, 30, 99}));
}

TEST(GlGrowArrayTest, SetCountCases) {
  struct Case {
    int filled;
    int newCount;
    int expectCount;
    int expectCapacity;
    bool keepsStorage;
  };
  // Five items have capacity 8 and ten have 16. A new count equal to the old count or to the
  // capacity keeps the storage. Any other count reallocates to the smallest power of two at or
  // above it, or to one slot for zero.
  const Case cases[] = {
      {5, 0, 0, 1, false},    // shrinks storage to one slot
      {5, 8, 8, 8, true},     // equals the capacity: storage stays
      {10, 3, 3, 4, false},   // reallocates to 4, keeps 3 of the 4 copied
      {3, 3, 3, 4, true},     // same count: nothing
      {2, 9, 9, 16, false},   // grows to the power of two above
      {0, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    GlGrowArray<int> array = Filled(c.filled);
    const int* before = array.Items();
    array.SetCount(c.newCount);
    EXPECT_EQ(array.Count(), c.expectCount) << c.filled << "->" << c.newCount;
    EXPECT_EQ(array.Capacity(), c.expectCapacity) << c.filled << "->" << c.newCount;
    if (c.keepsStorage) {
      EXPECT_EQ(array.Items(), before);
    }
    // Only items that existed before and still fit are checked. Slots exposed by growing are left
    // unchecked.
    int kept = std::min(c.filled, c.newCount);
    for (int i = 0; i < kept; ++i) EXPECT_EQ(array[i], i * 10);
  }
}

TEST(GlGrowArrayTest, SetItemOnlyInsideCount) {
  GlGrowArray<int> array = Filled(3);  // capacity 4
  // Writes take effect only for 0 <= index < Count. The spare slot at index 3 does not count, and
  // no call grows the array.
  array.SetItem(1, 7);
  array.SetItem(3, 8);   // equal to the count
  array.SetItem(10, 9);  // beyond the capacity
  array.SetItem(-1, 9);
  EXPECT_EQ(Contents(array), (std::vector<int>{0, 7, 20}));
  EXPECT_EQ(array.Capacity(), 4);

  GlGrowArray<int> empty;
  // On an array without storage the write is dropped and no storage is made.
  empty.SetItem(0, 1);
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Items(), nullptr);
}

TEST(GlGrowArrayTest, RemoveAtShiftsAndKeepsCapacity) {
  GlGrowArray<int> array = Filled(5);
  // Out-of-range indexes are ignored. A removal shifts later items down one place and never
  // shrinks the capacity, which is 8 here for five items.
  array.RemoveAt(5);
  array.RemoveAt(-1);
  EXPECT_EQ(array.Count(), 5);
  array.RemoveAt(1);
  EXPECT_EQ(Contents(array), (std::vector<int>{0, 20, 30, 40}));
  EXPECT_EQ(array.Capacity(), 8);

  // Removing the last item still keeps the one-slot storage.
  GlGrowArray<int> single = Filled(1);
  single.RemoveAt(0);
  EXPECT_EQ(single.Count(), 0);
  EXPECT_EQ(single.Capacity(), 1);
}

TEST(GlGrowArrayTest, RemoveAndFindActOnFirstEqualItem) {
  GlGrowArray<int> array;
  for (int v : {4, 5, 4, 6}) array.PushBack(v);
  // Both calls search from the front: Find gives the first match's index or -1, and Remove drops
  // only the first 4.
  EXPECT_EQ(array.Find(4), 0);
  EXPECT_EQ(array.Find(6), 3);
  EXPECT_EQ(array.Find(7), -1);
  EXPECT_TRUE(array.Remove(4));
  EXPECT_EQ(Contents(array), (std::vector<int>{5, 4, 6}));
  EXPECT_FALSE(array.Remove(7));
  EXPECT_EQ(array.Count(), 3);
}

TEST(GlGrowArrayTest, PointerItemsCompareByIdentity) {
  int a = 1, b = 1;
  GlGrowArray<int*> array;
  // The pointers are compared, not the ints they point to, so &b is not found although both hold
  // 1.
  array.PushBack(&a);
  EXPECT_EQ(array.Find(&b), -1);
  EXPECT_EQ(array.Find(&a), 0);
}

TEST(GlGrowArrayTest, InsertCases) {
  struct Case {
    int index;
    std::vector<int> expect;
  };
  // The index is clamped: past the count it appends, and below zero it inserts at the front. Three
  // items leave room in capacity 4, so none of these inserts grows the array.
  const Case cases[] = {
      {0, {99, 0, 10, 20}},
      {1, {0, 99, 10, 20}},
      {3, {0, 10, 20, 99}},
      {50, {0, 10, 20, 99}},  // beyond the count appends
      {-4, {99, 0, 10, 20}},
  };
  for (const Case& c : cases) {
    GlGrowArray<int> array = Filled(3);
    array.Insert(99, c.index);
    EXPECT_EQ(Contents(array), c.expect) << "index " << c.index;
    EXPECT_EQ(array.Capacity(), 4);
  }
  GlGrowArray<int> full = Filled(4);
  // A full array grows to 8 and keeps every item in order behind the new front.
  full.Insert(99, 0);
  EXPECT_EQ(full.Capacity(), 8);
  EXPECT_EQ(Contents(full), (std::vector<int>{99, 0, 10, 20, 30}));
}

TEST(GlGrowArrayTest, ItemsOfTheArrayItselfSurviveGrowthAndShift) {
  GlGrowArray<std::string> array;
  array.PushBack("first");
  array.PushBack("second");  // full at capacity 2
  array.PushBack(array[0]);  // growth releases the storage array[0] lives in
  // The new last item reads "first", so the value was taken before the old storage went.
  EXPECT_EQ(array[2], "first");
  array.Insert(array[2], 0);  // the shift moves the item being inserted
  ASSERT_EQ(array.Count(), 4);
  // After the insert, both the new front and the shifted items read correctly: first, first,
  // second, first.
  EXPECT_EQ(array[0], "first");
  EXPECT_EQ(array[1], "first");
  EXPECT_EQ(array[2], "second");
  EXPECT_EQ(array[3], "first");
}

TEST(GlGrowArrayTest, ResizeGivesExactCapacityAndMayDropItems) {
  GlGrowArray<int> array = Filled(5);
  // Resize sets the capacity exactly, not to a power of two, and keeps the count when the items
  // fit.
  array.Resize(6);
  EXPECT_EQ(array.Capacity(), 6);
  EXPECT_EQ(array.Count(), 5);
  array.Resize(2);
  EXPECT_EQ(Contents(array), (std::vector<int>{0, 10}));
  // Zero and negative capacities are ignored, so the capacity stays 2.
  array.Resize(0);
  array.Resize(-3);
  EXPECT_EQ(array.Capacity(), 2);
}

TEST(GlGrowArrayTest, CopyTakesCapacityAndItems) {
  GlGrowArray<int> source = Filled(5);
  source.Resize(6);
  // Copy construction takes the source's exact capacity of 6 into storage of its own.
  GlGrowArray<int> copy(source);
  EXPECT_EQ(copy.Capacity(), 6);
  EXPECT_EQ(Contents(copy), Contents(source));
  EXPECT_NE(copy.Items(), source.Items());

  GlGrowArray<int> assigned = Filled(2);
  assigned = source;
  EXPECT_EQ(assigned.Capacity(), 6);
  EXPECT_EQ(Contents(assigned), Contents(source));
  GlGrowArray<int> empty;
  // Assigning an empty array frees the storage rather than keeping the old capacity.
  assigned = empty;
  EXPECT_EQ(assigned.Capacity(), 0);
  EXPECT_EQ(assigned.Items(), nullptr);
}

TEST(GlGrowArrayTest, ClassSlotsAreConstructedAndDestroyedWithStorage) {
  // Tracked::live is static, so it is zeroed before counting.
  Tracked::live = 0;
  {
    GlGrowArray<Tracked> array;
    Tracked item;
    item.value = 3;
    for (int i = 0; i < 5; ++i) array.PushBack(item);
    // The item itself plus eight constructed slots.
    EXPECT_EQ(Tracked::live, 1 + 8);
    EXPECT_EQ(array.Find(item), 0);
    // Clear destroys every slot and frees the storage, leaving only the local item alive.
    array.Clear();
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(array.Capacity(), 0);
    array.SetCount(3);
    // SetCount(3) from no storage allocates four slots, all default-constructed, so the spare
    // fourth slot counts as live too.
    EXPECT_EQ(Tracked::live, 1 + 4);
    EXPECT_EQ(array[2].value, -1);  // default-constructed
  }
  // Leaving the block destroys the array's slots and the item, bringing the count back to zero.
  EXPECT_EQ(Tracked::live, 0);
}
