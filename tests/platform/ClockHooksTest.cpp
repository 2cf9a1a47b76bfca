// The clock source table: real time by default, a virtual clock for tests.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "platform/ClockHooks.h"

namespace {

TEST(ClockHooks, DefaultTicksFollowRealTime) {
  // Assumes no earlier test left a virtual clock installed.
  ASSERT_FALSE(CurrentClockHooks().virtualTime);
  uint32_t before = SystemTicks();
  ClockDelay(20);
  uint32_t elapsed = SystemTicks() - before;
  // One millisecond of slack below the requested delay; the upper bound only catches a clock that
  // is far off.
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 5000u);
}

TEST(ClockHooks, VirtualClockMovesOnlyWhenAskedAndIsRemovedAfterwards) {
  {
    ScopedVirtualClock clock(777);
    EXPECT_TRUE(CurrentClockHooks().virtualTime);
    EXPECT_EQ(SystemTicks(), 777u);
    // A real sleep leaves virtual time untouched; only ClockDelay, Advance and Set move it.
    SDL_Delay(5);
    EXPECT_EQ(SystemTicks(), 777u);
    ClockDelay(3);
    EXPECT_EQ(SystemTicks(), 780u);
    clock.Advance(20);
    // 780 + 20 = 800.
    EXPECT_EQ(clock.Now(), 800u);
    clock.Set(0xFFFFFFFFu);
    ClockDelay(2);  // wraps like the media library's ticks
    // 0xFFFFFFFF + 2 wraps modulo 2^32 to 1.
    EXPECT_EQ(SystemTicks(), 1u);
  }
  EXPECT_FALSE(CurrentClockHooks().virtualTime);
}

TEST(ClockHooks, NullEntriesKeepTheDefaults) {
  ClockHooks empty = {};
  SetClockHooks(empty);
  // An all-null table gets the default entries, so both calls stay callable.
  ASSERT_NE(CurrentClockHooks().SystemTicks, nullptr);
  ASSERT_NE(CurrentClockHooks().Delay, nullptr);
  SetClockHooks(DefaultClockHooks());
}

}  // namespace
