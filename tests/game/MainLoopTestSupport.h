// Shared set-up of the tests that run the main loop: SDL's event queue
// (dummy video), a virtual clock, a fresh game clock and timer list, and
// helpers to push and drain events.
#ifndef TVK_TESTS_GAME_MAINLOOPTESTSUPPORT_H
#define TVK_TESTS_GAME_MAINLOOPTESTSUPPORT_H

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "game/GameClock.h"
#include "game/KeyCodes.h"
#include "game/TimerList.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "platform/ClockHooks.h"

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ResetGameClock();
    tvkRemoveAllTimers();
    tvkClearKeyState();
    ResetMainLoop();
    SetFrameDone(false);
    SetFrameDue(false);
  }
  void TearDown() override {
    tvkRemoveAllTimers();
    SetFrameDone(false);
    SetFrameDue(false);
    SDL_Quit();
  }

  static void PushKey(Uint8 type, int code) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(code);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }
  static void PushMotion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }

  // Key events waiting in SDL's queue, taken off it: +code for a press,
  // -code for a release.
  static std::vector<int> DrainKeyEvents() {
    std::vector<int> keys;
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1) {
      if (event.type == SDL_KEYDOWN) keys.push_back(event.key.keysym.sym);
      if (event.type == SDL_KEYUP) keys.push_back(-event.key.keysym.sym);
    }
    return keys;
  }

  // Runs loop steps until `frames` more frames ran (the controller counts
  // them); the virtual time of each. Every step must go on.
  std::vector<uint32_t> RunFrames(int frames) {
    std::vector<uint32_t> times;
    uint32_t start = gFrameCounter;
    while (gFrameCounter - start < static_cast<uint32_t>(frames)) {
      uint32_t before = gFrameCounter;
      EXPECT_EQ(RunMainLoopStep(), 1);
      if (gFrameCounter != before) times.push_back(clock_.Now());
    }
    return times;
  }

  ScopedVirtualClock clock_{10000};
};

#endif
