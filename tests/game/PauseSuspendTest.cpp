// Pause and suspension of a game: the clock, held keys and the key history.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/GameControl.h"
#include "tests/game/MainLoopTestSupport.h"

namespace {

class PauseSuspendTest : public EventQueueTest {
 protected:
  // The base SetUp resets the game clock, timers, key state and frame flags first, so each
  // controller is built against an unpaused clock and empty SDL queue.
  void SetUp() override {
    EventQueueTest::SetUp();
    controller_ = new GameControl;
  }
  // The controller is deleted while SDL is still initialised; the base TearDown calls SDL_Quit
  // only afterwards.
  void TearDown() override {
    delete controller_;
    ResetGameClock();
    EventQueueTest::TearDown();
  }
  GameControl* controller_ = nullptr;
};

TEST_F(PauseSuspendTest, PauseStopsTheGameClockUntilUnpaused) {
  uint32_t start = tvkGetTicks();
  controller_->PauseGame(true);
  // Pausing does not nest: after two pauses, the single PauseGame(false) below unpauses.
  controller_->PauseGame(true);
  clock_.Advance(500);
  EXPECT_EQ(tvkGetTicks(), start);
  controller_->PauseGame(false);
  EXPECT_FALSE(controller_->paused);
  clock_.Advance(20);
  // Ticks resume from where they stopped: the 500 ms passed while paused are never counted, so 20
  // more give start + 20.
  EXPECT_EQ(tvkGetTicks(), start + 20);
}

TEST_F(PauseSuspendTest, PauseAndSuspensionAreIndependent) {
  uint32_t start = tvkGetTicks();
  controller_->PauseGame(true);
  controller_->SuspendGame(true);
  controller_->PauseGame(false);  // nothing while suspended
  EXPECT_TRUE(controller_->paused);
  clock_.Advance(100);
  controller_->SuspendGame(false);  // still paused: the clock stays
  EXPECT_FALSE(controller_->suspended);
  EXPECT_EQ(tvkGetTicks(), start);
  controller_->PauseGame(false);
  clock_.Advance(7);
  // Only once both pause and suspension are lifted does the clock run: the 100 ms while held are
  // lost, and 7 more give start + 7.
  EXPECT_EQ(tvkGetTicks(), start + 7);
}

TEST_F(PauseSuspendTest, ResumingReleasesEveryHeldKeyOnce) {
  controller_->keysDown.Add(SDLK_LEFT, 1);
  controller_->keysDown.Add(SDLK_SPACE, 1);
  controller_->keyHistory.PushFront(SDLK_SPACE);
  controller_->SuspendGame(true);
  EXPECT_TRUE(controller_->suspended);
  EXPECT_EQ(controller_->keyHistory.Count(), 0);
  // Suspending clears the key history but queues no release events yet.
  EXPECT_TRUE(DrainKeyEvents().empty());
  controller_->SuspendGame(true);
  controller_->SuspendGame(false);
  std::vector<int> events = DrainKeyEvents();
  std::sort(events.begin(), events.end());
  // Sorted because the order of the releases is not fixed; each held key yields exactly one
  // release (a negative code), even after suspending twice.
  EXPECT_EQ(events, std::vector<int>({-SDLK_LEFT, -SDLK_SPACE}));
  EXPECT_EQ(controller_->keysDown.numItems, 0u);
  controller_->SuspendGame(false);  // not suspended: nothing
  EXPECT_TRUE(DrainKeyEvents().empty());
}

// Deleting a paused and suspended controller leaves the game clock unpaused for the next one.
TEST_F(PauseSuspendTest, ControllerGoingAwayLeavesTheClockRunning) {
  controller_->PauseGame(true);
  controller_->SuspendGame(true);
  delete controller_;
  controller_ = new GameControl;
  EXPECT_FALSE(IsGameClockPaused());
  uint32_t before = tvkGetTicks();
  clock_.Advance(5);
  EXPECT_EQ(tvkGetTicks(), before + 5);
}

TEST_F(PauseSuspendTest, KeyHistoryResetHoldsTwelveZeros) {
  controller_->keysDown.Add(SDLK_a, 1);
  controller_->ResetKeyHistory();
  EXPECT_EQ(controller_->keysDown.numItems, 0u);
  // Resetting drops every held key and refills the history with exactly twelve zero entries.
  ASSERT_EQ(controller_->keyHistory.Count(), 12);
  int seen = 0;
  GlSListIterator<unsigned short> it(controller_->keyHistory);
  for (it.Begin(); !it.Done(); it.Next(), ++seen) EXPECT_EQ(it.Current(), 0);
  EXPECT_EQ(seen, 12);
}

}  // namespace
