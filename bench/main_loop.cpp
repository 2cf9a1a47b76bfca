// The main loop's own cost, so later frame-step work can be measured against
// it: one step that takes a queued event (no frame due) and one that makes
// and handles a frame event, on a virtual clock. The reference is SDL's own
// queue round trip (push one event, take it back), measured in the same run:
// compare each step's time with it.
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/SdlForBenchmarks.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "platform/ClockHooks.h"

namespace {

struct LoopWorld {
  LoopWorld() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) std::abort();
    controller = new GameControl;
    controller->gameMode = 1;
  }
  ~LoopWorld() {
    delete controller;
    SDL_Quit();
  }
  ScopedVirtualClock clock;
  GameControl* controller;
};

SDL_Event UserEvent() {
  SDL_Event event = {};
  event.type = SDL_USEREVENT;
  return event;
}

void BM_QueueRoundTrip_Reference(benchmark::State& state) {
  LoopWorld world;
  SDL_Event event = UserEvent();
  SDL_Event taken;
  for (auto _ : state) {
    SDL_PushEvent(&event);
    SDL_PumpEvents();
    benchmark::DoNotOptimize(SDL_PeepEvents(&taken, 1, SDL_GETEVENT, SDL_ALLEVENTS));
  }
}
BENCHMARK(BM_QueueRoundTrip_Reference);

void BM_LoopStep_QueuedEvent(benchmark::State& state) {
  LoopWorld world;
  SDL_Event event = UserEvent();
  for (auto _ : state) {
    SDL_PushEvent(&event);
    benchmark::DoNotOptimize(RunMainLoopStep());
  }
}
BENCHMARK(BM_LoopStep_QueuedEvent);

void BM_LoopStep_Frame(benchmark::State& state) {
  LoopWorld world;
  for (auto _ : state) {
    SetFrameDue(true);
    benchmark::DoNotOptimize(RunMainLoopStep());
  }
}
BENCHMARK(BM_LoopStep_Frame);

}  // namespace

BENCHMARK_MAIN();
