// The hook-table template: the start value, Set returning what it replaced,
// the null-slot rule, and Scoped putting back what it found, nested.
#include <gtest/gtest.h>

#include "platform/HookTable.h"

namespace {

int One() { return 1; }
int Two() { return 2; }
int Three() { return 3; }
int Fallback() { return 40; }

// A table with a start value of its own and a rule for its first slot only.
struct SampleHooks {
  int (*filled)();  // null takes Fallback
  int (*plain)();   // null stays null
};

// A table that is all empty at first, and keeps null slots null.
struct EmptyHooks {
  int (*slot)();
};

}  // namespace

template <>
struct HookTableDefaults<SampleHooks> {
  static SampleHooks Initial() { return SampleHooks{One, Two}; }
  static void FillNullSlots(SampleHooks& hooks) {
    if (!hooks.filled) hooks.filled = Fallback;
  }
};

template <>
struct HookTableDefaults<EmptyHooks> : EmptyUntilInstalled<EmptyHooks> {};

namespace {

using Sample = HookTable<SampleHooks>;

TEST(HookTable, StartsAsTheTablesOwnStartValue) {
  EXPECT_EQ(Sample::Current().filled, &One);
  EXPECT_EQ(Sample::Current().plain, &Two);
  EXPECT_EQ(HookTable<EmptyHooks>::Current().slot, nullptr);
  EXPECT_EQ(Sample::Defaults().filled, &One);
  EXPECT_EQ(Sample::Defaults().plain, &Two);
}

TEST(HookTable, SetReturnsTheReplacedTableAndAppliesTheNullSlotRule) {
  SampleHooks previous = Sample::Set(SampleHooks{nullptr, nullptr});
  EXPECT_EQ(previous.filled, &One);
  EXPECT_EQ(previous.plain, &Two);
  // The rule fills the first slot; the second has none and stays null.
  EXPECT_EQ(Sample::Current().filled, &Fallback);
  EXPECT_EQ(Sample::Current().plain, nullptr);
  SampleHooks replaced = Sample::Set(SampleHooks{Three, One});
  EXPECT_EQ(replaced.filled, &Fallback);
  EXPECT_EQ(replaced.plain, nullptr);
  EXPECT_EQ(Sample::Current().filled, &Three);
  EXPECT_EQ(Sample::Current().plain, &One);
  Sample::Set(Sample::Defaults());
  EXPECT_EQ(Sample::Current().filled, &One);
}

TEST(HookTable, ScopedTablesPutBackWhatTheyFoundInNestingOrder) {
  {
    Sample::Scoped outer(SampleHooks{Three, nullptr});
    EXPECT_EQ(Sample::Current().filled, &Three);
    EXPECT_EQ(Sample::Current().plain, nullptr);
    {
      Sample::Scoped inner(SampleHooks{nullptr, Three});
      EXPECT_EQ(Sample::Current().filled, &Fallback);
      EXPECT_EQ(Sample::Current().plain, &Three);
    }
    EXPECT_EQ(Sample::Current().filled, &Three);
    EXPECT_EQ(Sample::Current().plain, nullptr);
  }
  EXPECT_EQ(Sample::Current().filled, &One);
  EXPECT_EQ(Sample::Current().plain, &Two);
  {
    HookTable<EmptyHooks>::Scoped empty(EmptyHooks{Two});
    EXPECT_EQ(HookTable<EmptyHooks>::Current().slot(), 2);
  }
  EXPECT_EQ(HookTable<EmptyHooks>::Current().slot, nullptr);
}

}  // namespace
