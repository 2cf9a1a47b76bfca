// The main loop on a virtual clock: frame pacing, event order, timers,
// dropped mouse motion, and button input reaching the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "platform/ButtonDeviceHooks.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ButtonWordWriter.h"
#include "tests/game/MainLoopTestSupport.h"

namespace {

class MainLoopTest : public EventQueueTest {
 protected:
  void SetUp() override {
    EventQueueTest::SetUp();
    controller_ = new GameControl;
  }
  void TearDown() override {
    delete controller_;
    EventQueueTest::TearDown();
  }

  GameControl* controller_ = nullptr;
};

// The gaps between frames after the first: the first frame was raised when
// pacing started and is served after the loop's first 1 ms wait.
std::vector<uint32_t> Gaps(const std::vector<uint32_t>& times) {
  std::vector<uint32_t> gaps;
  for (size_t i = 2; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

TEST(FramePeriod, IsAThousandOverTheRateWithinItsBounds) {
  const struct {
    int fps;
    int period;
  } cases[] = {{30, 33}, {60, 16}, {1, 1000}, {120, 8}, {499, 2}, {500, 2}, {1000, 2}, {5000, 2},
               {0, 33}, {-5, 33}};
  for (const auto& c : cases) EXPECT_EQ(FramePeriodFor(c.fps), c.period) << c.fps;
}

TEST_F(MainLoopTest, FramesComeOneFramePeriodApart) {
  MarkFrameDone();
  uint32_t start = clock_.Now();
  controller_->SetFrameRate(30);
  EXPECT_EQ(controller_->msPerFrame, 33);
  std::vector<uint32_t> times = RunFrames(6);
  EXPECT_EQ(times[0], start + 1);
  EXPECT_EQ(times[1], start + 33);
  EXPECT_EQ(Gaps(times), std::vector<uint32_t>(4, 33));
  controller_->SetFrameRate(1000);
  EXPECT_EQ(controller_->msPerFrame, 2);
  EXPECT_EQ(Gaps(RunFrames(5)), std::vector<uint32_t>(3, 2));
}

TEST_F(MainLoopTest, GameFrameRateOfZeroPacesAtTheDefault) {
  controller_->frameRate = 0;
  tvkLogCapture log;
  MarkFrameDone();
  controller_->SetFrameRate(0);
  EXPECT_EQ(controller_->msPerFrame, 33);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "FRAME"), 1u);
  EXPECT_EQ(Gaps(RunFrames(4)), std::vector<uint32_t>(2, 33));
}

TEST_F(MainLoopTest, NoFrameUntilThePreviousOneIsDone) {
  controller_->SetFrameRate(30);
  SetFrameDone(false);
  // The pacer passes many periods without raising a frame.
  for (int i = 0; i < 200; ++i) {
    clock_.Advance(1);
    controller_->framePacer.Step(clock_.Now());
  }
  EXPECT_FALSE(IsFrameDue());
  MarkFrameDone();
  clock_.Advance(40);
  controller_->framePacer.Step(clock_.Now());
  EXPECT_TRUE(IsFrameDue());
}

// A paused game runs no frame step: the frame stays due and comes back on
// every empty pass.
TEST_F(MainLoopTest, PausedGameGetsAFrameEventOnEveryEmptyPass) {
  MarkFrameDone();
  controller_->SetFrameRate(30);
  controller_->PauseGame(true);
  uint32_t frames = gFrameCounter;
  uint32_t start = clock_.Now();
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(RunMainLoopStep(), 1);
    EXPECT_EQ(clock_.Now(), start + i) << "one pass, one millisecond";
    EXPECT_TRUE(IsFrameDue());
  }
  EXPECT_EQ(gFrameCounter, frames);
  controller_->PauseGame(false);
  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(gFrameCounter, frames + 1);
}

TEST_F(MainLoopTest, QueuedEventIsHandledBeforeADueFrame) {
  controller_->SetFrameRate(30);
  SetFrameDue(true);
  PushKey(SDL_KEYDOWN, SDLK_q);
  uint32_t frames = gFrameCounter;
  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(controller_->lastKey, SDLK_q);
  EXPECT_EQ(gFrameCounter, frames);
  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(gFrameCounter, frames + 1);
  EXPECT_FALSE(IsFrameDue());
}

TEST_F(MainLoopTest, RepeatedMotionIsDroppedButAReturnIsNot) {
  const struct {
    int x, y;
    bool handled;
  } moves[] = {{5, 5, true}, {5, 5, false}, {6, 5, true}, {5, 5, true}, {5, 5, false}, {5, 6, true}};
  for (const auto& move : moves) {
    SetFrameDone(false);  // every handled event sets it again
    PushMotion(move.x, move.y);
    ASSERT_EQ(RunMainLoopStep(), 1);
    EXPECT_EQ(IsFrameDone(), move.handled) << move.x << "," << move.y;
  }
}

uint32_t PushEventOnThirdRun(uint32_t interval, void* param) {
  int* runs = static_cast<int*>(param);
  if (++*runs == 3) {
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
  return interval;
}

TEST_F(MainLoopTest, TimersRunWhileTheQueueIsEmptyAndSkipThatPassSleep) {
  int runs = 0;
  uint32_t start = clock_.Now();
  ASSERT_NE(tvkAddTimer(5, PushEventOnThirdRun, &runs), nullptr);
  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(runs, 3);
  // The pass whose timer pushed the event did not sleep: the event was taken
  // at the timer's own time.
  EXPECT_EQ(clock_.Now(), start + 15);
}

TEST_F(MainLoopTest, QuitEndsOnlyAStandaloneGame) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(RunMainLoopStep(), 1);
  controller_->standalone = 1;
  SDL_PushEvent(&quit);
  EXPECT_EQ(RunMainLoopStep(), 0);
}

TEST_F(MainLoopTest, ButtonPressReachesTheGameThroughTheDeviceMap) {
  std::string path = fixture::TemporaryPath("loop-buttons");
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::ButtonWordFile({1u << 12, 1u << 12, 0})).SaveToFile(path));
  setenv(kButtonDeviceVariable, path.c_str(), 1);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(TheHandheldButtons().Open());
  testing::internal::GetCapturedStdout();
  controller_->gameMode = 1;

  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(controller_->lastKey, SDLK_a);
  EXPECT_NE(controller_->keysDown.Find(SDLK_a), nullptr);
  EXPECT_EQ(tvkGetKeyState(nullptr)[429], 1);
  // Held for a poll, then released on the next one.
  ASSERT_EQ(RunMainLoopStep(), 1);
  EXPECT_EQ(controller_->keysDown.Find(SDLK_a), nullptr);
  EXPECT_EQ(tvkGetKeyState(nullptr)[429], 0);
  EXPECT_GE(clock_.Now(), 10000u + 32u);

  TheHandheldButtons().Close();
  unsetenv(kButtonDeviceVariable);
  std::remove(path.c_str());
}

// SDL changes its own key state with no event when it reads the whole
// keyboard again from the window system (as the pointer enters its window
// or the focus comes back): the player's state of SDL's codes is SDL's
// after the loop's next pump. Written here as SDL's reading writes it.
TEST_F(MainLoopTest, SdlsKeysFollowSdlsStateChangedWithoutAnEvent) {
  int count = 0;
  Uint8* sdlState = SDL_GetKeyState(&count);
  ASSERT_GT(count, SDLK_RIGHT);
  for (Uint8 held : {SDL_PRESSED, SDL_RELEASED, SDL_PRESSED}) {
    sdlState[SDLK_LEFT] = held;
    sdlState[SDLK_SPACE] = Uint8(!held);
    PushMotion(10 + held, 10);  // something for the step to take
    ASSERT_EQ(RunMainLoopStep(), 1);
    EXPECT_EQ(tvkGetKeyState(nullptr)[SDLK_LEFT], held);
    EXPECT_EQ(tvkGetKeyState(nullptr)[SDLK_SPACE], !held);
  }
  sdlState[SDLK_LEFT] = SDL_RELEASED;
}

// A key event taken from the queue is what SDL's state holds already for
// SDL's codes (SDL counts a key as it reads it; one the player posts, as a
// resumed game posts a release of every key it had down, changes nothing
// there), and is the state itself for the codes SDL has none of (the
// handheld's buttons).
TEST_F(MainLoopTest, TakenKeyEventsSetOnlyTheCodesSdlKeepsNoStateOf) {
  int count = 0;
  Uint8* sdlState = SDL_GetKeyState(&count);
  const struct {
    const char* what;
    Uint8 type;
    int code;
    Uint8 sdlHeld;  // SDL's state of the code, for SDL's codes
    Uint8 expected;
  } cases[] = {
      {"a posted release of a key SDL holds", SDL_KEYUP, SDLK_a, SDL_PRESSED, 1},
      {"a posted press of a key SDL does not hold", SDL_KEYDOWN, SDLK_b, SDL_RELEASED, 0},
      {"a press of a button", SDL_KEYDOWN, kKeyButtonA, 0, 1},
      {"a release of a button", SDL_KEYUP, kKeyButtonA, 0, 0},
      {"a press of a code past SDL's and the buttons'", SDL_KEYDOWN, 350, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.code < count) sdlState[c.code] = c.sdlHeld;
    PushKey(c.type, c.code);
    ASSERT_EQ(RunMainLoopStep(), 1);
    EXPECT_EQ(tvkGetKeyState(nullptr)[c.code], c.expected);
    if (c.code < count) sdlState[c.code] = SDL_RELEASED;
  }
}

TEST(MainLoopWithoutEventQueue, QueueErrorEndsTheLoop) {
  ScopedVirtualClock clock;
  SDL_Event event;
  EXPECT_EQ(WaitForEventOrFrame(&event), 0);
  EXPECT_EQ(RunMainLoopStep(), 0);
}

// Real time: the pacing thread raises a frame and stops when asked.
TEST(FramePacingThread, RaisesFramesAndStopsOnRequest) {
  int period = 2;
  FramePacer pacer(&period);
  SetFrameDue(false);
  MarkFrameDone();
  auto started = std::chrono::steady_clock::now();
  pacer.Restart();
  ASSERT_TRUE(pacer.IsRunning());
  for (int waited = 0; waited < 5000 && !IsFrameDue(); ++waited) SDL_Delay(1);
  EXPECT_TRUE(IsFrameDue());
  // A thread that still ran would raise a frame within the time the first
  // one took, which a busy machine stretches: ten times that, 20 ms at least.
  auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  pacer.Stop();
  EXPECT_FALSE(pacer.IsRunning());
  SetFrameDue(false);
  SDL_Delay(uint32_t(std::max<long long>(20, 10 * firstFrame.count())));
  EXPECT_FALSE(IsFrameDue()) << "the pacing thread still runs after Stop";
  SetFrameDone(false);
}

}  // namespace
