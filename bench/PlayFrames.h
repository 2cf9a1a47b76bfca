// Plays a started game's frames through the main loop, for the benchmarks
// that time a whole game's phases (started with bench/StartGameFile.h).
#ifndef TVK_BENCH_PLAYFRAMES_H
#define TVK_BENCH_PLAYFRAMES_H

#include <SDL/SDL.h>

#include <cstdint>

#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/PlayerStartup.h"

// Loop steps that may pass without a frame before a run gives up.
constexpr int kMaxIdleStepsPerFrame = 1000;

// Runs main loop steps until `wanted` frames have played, calling
// afterFrame(n) once frame n (from 1) has played; stops early when the loop
// ends or no frame comes for kMaxIdleStepsPerFrame steps. Returns the frames
// played.
template <typename AfterFrame>
int PlayFrames(int wanted, AfterFrame afterFrame) {
  int frames = 0, idle = 0;
  while (frames < wanted && idle < kMaxIdleStepsPerFrame) {
    uint32_t before = gFrameCounter;
    if (RunMainLoopStep() == 0) break;
    if (gFrameCounter == before) {
      ++idle;
      continue;
    }
    idle = 0;
    afterFrame(++frames);
  }
  return frames;
}

inline int PlayFrames(int wanted) {
  return PlayFrames(wanted, [](int) {});
}

// Leaves play as the player does, then drops the events the shutdown left
// queued, so that the next start finds none.
inline void LeavePlay() {
  ShutdownPlayer();
  SDL_Event leftover;
  while (SDL_PollEvent(&leftover)) {
  }
}

#endif
