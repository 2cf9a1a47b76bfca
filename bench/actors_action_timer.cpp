// Creating and destroying many actors of one name that each have the
// name's Action and a timer: the time per actor must not grow with the
// number of actors alive. Handing the Action to a new actor and stopping
// an actor's timer at its deletion are the two steps that could walk every
// actor or every timer. Each iteration makes 1,000 such actors and deletes
// them in a random order, then does the same with 10,000; the counters give
// the time per actor of each and their ratio (10,000 over 1,000: about 1
// when the cost per actor is flat, about 10 when quadratic).
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/stTimer.h"
#include "bench/SdlForBenchmarks.h"
#include "game/TimerList.h"
#include "game/GameControl.h"
#include "sprite/KrStage.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct World {
  SDL_Surface* screen;
  KrStage* stage;
  GameControl* controller;
  std::mt19937 random{11};

  World() {
    screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
    controller->gameMode = 1;
  }
  ~World() {
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    controller->DeliverActorMessages();
    delete controller;
    delete stage;
    tvkRemoveAllTimers();
  }

  // Seconds per actor to create count actors, each given the name's Action
  // and a timer, and delete them all.
  double Cycle(int count) {
    std::vector<Actor*> actors;
    actors.reserve(count);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      Actor* actor = new Actor(tvkString("enemy"), nullptr, kActorFilledRect, 8, 8, false, nullptr, true, -1);
      actor->GetAction(true);
      actor->CreateTimer(1000, stTimer::kForever, stTimer::kRegular, 0);
      actors.push_back(actor);
    }
    controller->DeliverActorMessages();
    std::shuffle(actors.begin(), actors.end(), random);
    for (Actor* actor : actors) delete actor;
    auto end = std::chrono::steady_clock::now();
    Actor::RemoveAllCloneCounters();
    if (tvkTimerCount() != 0) return 0;  // a timer outlived its actor
    return Seconds(end - start) / count;
  }
};

void BM_ActorActionTimerCreateDestroy(benchmark::State& state) {
  World world;
  double small = 0, large = 0;
  int64_t cycles = 0;
  for (auto _ : state) {
    small += world.Cycle(1000);
    large += world.Cycle(10000);
    ++cycles;
  }
  if (!cycles || small <= 0 || large <= 0) {
    state.SkipWithError("timers outlived their actors");
    return;
  }
  state.counters["ns_per_actor_1000"] = small / cycles * 1e9;
  state.counters["ns_per_actor_10000"] = large / cycles * 1e9;
  state.counters["ratio_10000_over_1000"] = large / small;
}

BENCHMARK(BM_ActorActionTimerCreateDestroy)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
