// The pausable game clock, on a virtual system clock.
#include <gtest/gtest.h>

#include "game/GameClock.h"
#include "platform/ClockHooks.h"

namespace {

// Both SetUp and TearDown reset the game clock, so a pause left by one test never reaches the
// next. The virtual system clock starts at 5000 for each test.
class GameClockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameClock(); }
  void TearDown() override { ResetGameClock(); }
  // The fixture's system time is 5000 until a test advances it, so every expected tick value is
  // 5000 plus what that test advanced outside a pause.
  ScopedVirtualClock clock_{5000};
};

TEST_F(GameClockTest, RunsWithSystemTimeWhileNotPaused) {
  EXPECT_EQ(tvkGetTicks(), 5000u);
  clock_.Advance(123);
  EXPECT_EQ(tvkGetTicks(), 5123u);
}

// Resuming does not jump forward. The clock carries on from the frozen value: 5100 + 30 = 5130
// after the last advance.
TEST_F(GameClockTest, StandsStillWhilePausedAndContinuesFromThere) {
  clock_.Advance(100);
  PauseGameClock();
  EXPECT_TRUE(IsGameClockPaused());
  uint32_t frozen = tvkGetTicks();
  EXPECT_EQ(frozen, 5100u);
  clock_.Advance(700);
  EXPECT_EQ(tvkGetTicks(), frozen);
  EXPECT_EQ(tvkGetTicks(), frozen);
  ResumeGameClock();
  EXPECT_EQ(tvkGetTicks(), frozen);
  clock_.Advance(30);
  EXPECT_EQ(tvkGetTicks(), frozen + 30);
}

// Only the first pause records a start: the paused span is 200 + 300 = 500 from 5000, so ticks
// read 5000 on resume. The second resume subtracts nothing more, and 10 more gives 5010.
TEST_F(GameClockTest, PausingTwiceAndResumingOnceCountsThePausedSpanOnce) {
  PauseGameClock();  // at 5000
  clock_.Advance(200);
  PauseGameClock();  // no second pause start
  clock_.Advance(300);
  ResumeGameClock();
  EXPECT_FALSE(IsGameClockPaused());
  EXPECT_EQ(tvkGetTicks(), 5000u);
  ResumeGameClock();  // nothing to resume
  clock_.Advance(10);
  EXPECT_EQ(tvkGetTicks(), 5010u);
}

// Each round spends 1000 paused and 10 running, so only 3 × 10 reach the game clock: 5000 + 30 =
// 5030.
TEST_F(GameClockTest, SeveralPausesAddUp) {
  for (int i = 0; i < 3; ++i) {
    SetGameClockPaused(true);
    clock_.Advance(1000);
    SetGameClockPaused(false);
    clock_.Advance(10);
  }
  EXPECT_EQ(tvkGetTicks(), 5030u);
}

// Reading the lost-surfaces flag also clears it, so a second read reports false.
TEST_F(GameClockTest, LostSurfacesAreReportedOnce) {
  EXPECT_FALSE(SurfacesLost());
  SetSurfacesLost();
  EXPECT_TRUE(SurfacesLost());
  EXPECT_FALSE(SurfacesLost());
}

}  // namespace
