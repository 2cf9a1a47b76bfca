// The window events that change the game's state (the focus, the window
// shown or hidden, a resize) reach the game however much input waits: the
// event filter takes them while the queue has any room, and what arrives
// with the queue full is queued again once there is room, its last state
// winning. A suspended game whose focus comes back behind a queue full of
// input resumes.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "game/EventIntake.h"
#include "tests/game/FullEventQueueTest.h"

namespace {

// SDL 1.2's queue holds one event fewer than its 128 places.
constexpr int kQueueHolds = 127;

SDL_Event Focus(bool gain, Uint8 state = SDL_APPINPUTFOCUS) {
  SDL_Event event = {};
  event.type = SDL_ACTIVEEVENT;
  event.active.type = SDL_ACTIVEEVENT;
  event.active.gain = gain ? 1 : 0;
  event.active.state = state;
  return event;
}

SDL_Event Resize(int width, int height) {
  SDL_Event event = {};
  event.type = SDL_VIDEORESIZE;
  event.resize.type = SDL_VIDEORESIZE;
  event.resize.w = width;
  event.resize.h = height;
  return event;
}

// A mouse-wheel notch: a press of button 4 (SDL sends its release too).
SDL_Event WheelNotch(int i) {
  SDL_Event event = {};
  event.type = i % 2 ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
  event.button.type = event.type;
  event.button.button = SDL_BUTTON_WHEELUP;
  event.button.x = 10;
  event.button.y = 10;
  return event;
}

class WindowStateEventsTest : public FullEventQueueTest {
 protected:
  void SetUp() override {
    FullEventQueueTest::SetUp();
    EventIntake::Install();
    controller_ = new GameControl;
    controller_->gameMode = 1;
    controller_->suspendOnFocusLoss = 1;
    gFrameCounter = uint32_t(controller_->frameRate) + 1;  // past the first second of play
  }
  void TearDown() override {
    controller_->gameMode = 0;
    delete controller_;
    SDL_SetEventFilter(nullptr);
    FullEventQueueTest::TearDown();
  }

  // Wheel notches from SDL's sources until the filter refuses one (the
  // queue is as full as input may make it); how many it took.
  static int WheelUntilRefused() {
    int taken = 0;
    while (taken < 1000 && FromSdlSource(WheelNotch(taken))) ++taken;
    return taken;
  }
  // Main-loop steps until the queue is empty: what was kept is queued again
  // by the step after the one that made room. (A step with nothing queued
  // would wait for a frame.)
  static void HandleEverything() {
    for (int i = 0; i < 400 && QueuedCount() > 0; ++i) ASSERT_EQ(1, RunMainLoopStep());
    EXPECT_EQ(0, QueuedCount());
  }

  GameControl* controller_ = nullptr;
};

// With input piled up to the filter's mark, each kind of state change still
// finds its place in the queue.
TEST_F(WindowStateEventsTest, StateChangesAreQueuedBehindPiledUpInput) {
  const struct {
    const char* what;
    SDL_Event event;
  } cases[] = {
      {"input focus lost", Focus(false)},
      {"input focus gained", Focus(true)},
      {"pointer focus", Focus(true, SDL_APPMOUSEFOCUS)},
      {"window hidden", Focus(false, SDL_APPACTIVE)},
      {"window shown", Focus(true, SDL_APPACTIVE)},
      {"resize", Resize(400, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int input = WheelUntilRefused();
    ASSERT_GT(input, 0);
    ASSERT_LT(input, kQueueHolds);
    EXPECT_TRUE(FromSdlSource(c.event));
    ASSERT_EQ(input + 1, QueuedCount());
    SDL_Event queued[128];
    ASSERT_EQ(input + 1, SDL_PeepEvents(queued, 128, SDL_GETEVENT, SDL_ALLEVENTS));
    EXPECT_EQ(c.event.type, queued[input].type);
    if (c.event.type == SDL_ACTIVEEVENT) {
      EXPECT_EQ(c.event.active.gain, queued[input].active.gain);
      EXPECT_EQ(c.event.active.state, queued[input].active.state);
    } else {
      EXPECT_EQ(400, queued[input].resize.w);
      EXPECT_EQ(300, queued[input].resize.h);
    }
  }
}

// The focus goes and comes back, any number of times, while the game is
// suspended behind a queue with no room at all; the game ends as the last
// change left it. Also when the queue had room again for a later change
// while an earlier one still waited: the earlier never overtakes it.
TEST_F(WindowStateEventsTest, TheLastFocusChangeWinsWithTheQueueFull) {
  const struct {
    const char* what;
    std::vector<bool> gains;  // the input focus's changes, in order
    int roomAfter;            // events taken off the queue after this many changes (-1: none)
    bool suspendedAtEnd;
  } cases[] = {
      {"back", {true}, -1, false},
      {"away and back five times", {false, true, false, true, false, true, false, true, false, true}, -1, false},
      {"back, then away again", {true, false}, -1, true},
      {"back, away, with room between", {true, false}, 1, true},
      {"away, back, with room between", {false, true}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controller_->SuspendGame(true);
    ASSERT_EQ(1, controller_->suspended);
    EXPECT_GT(WheelUntilRefused(), 0);
    EXPECT_EQ(kQueueHolds, QueuedCount() + FillQueue());
    for (size_t i = 0; i < c.gains.size(); ++i) {
      if (int(i) == c.roomAfter) {
        SDL_Event taken;
        ASSERT_EQ(1, SDL_PeepEvents(&taken, 1, SDL_GETEVENT, SDL_ALLEVENTS));
      }
      EXPECT_FALSE(FromSdlSource(Focus(c.gains[i])));
    }
    HandleEverything();
    EXPECT_EQ(c.suspendedAtEnd ? 1 : 0, controller_->suspended);
    controller_->SuspendGame(false);
  }
}

// Resizes that find no room reach the game as one, of the last size, once
// the main loop has taken what was queued before them.
TEST_F(WindowStateEventsTest, TheLastSizeArrivesWithTheQueueFull) {
  EXPECT_EQ(kQueueHolds, FillQueue());
  EXPECT_FALSE(FromSdlSource(Resize(400, 300)));
  EXPECT_FALSE(FromSdlSource(Resize(500, 360)));
  // A frame is due: a wait that finds nothing queued returns it.
  SetFrameDue(true);
  SDL_Event event;
  for (int i = 0; i < kQueueHolds; ++i) {
    ASSERT_EQ(1, WaitForEventOrFrame(&event));
    ASSERT_EQ(kOutsideTextEvent, event.type) << "event " << i;
  }
  ASSERT_EQ(1, WaitForEventOrFrame(&event));
  ASSERT_EQ(SDL_VIDEORESIZE, event.type);
  EXPECT_EQ(500, event.resize.w);
  EXPECT_EQ(360, event.resize.h);
  EXPECT_EQ(0, QueuedCount());
}

}  // namespace
