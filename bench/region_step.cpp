// The region step while the view scrolls 8 pixels per frame over 200 load
// regions of 25 actors each (5,000 actors in the game data), as a frame of
// play runs it: the step, then the delivery of the destroy messages of the
// actors left behind. Reported: the mean and the worst frame, their ratio,
// and, as the reference of the same run, a frame whose view did not move.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/AnimationDefinitions.h"
#include "actors/Axis.h"
#include "actors/RegionLoad.h"
#include "bench/SdlForBenchmarks.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"
#include "tests/fixture/GameStreamWriter.h"

namespace {

// 200 regions of 200 pixels make a 40,000-pixel strip, and the loop in Run stops once a 320-pixel
// view would pass its right edge.
constexpr int kRegions = 200;
constexpr int kActorsPerRegion = 25;
constexpr int kRegionWidth = 200;
constexpr int kStep = 8;

// The game from SmallGame(48) keeps only its other data, because its actors and regions are
// replaced. Each region is 200 by 240 with 25 clones of 8 by 8 placed inside it: x runs from r*200
// to r*200+168 and y from 0 to 229. The region lists each clone by its name with ".r" appended.
fixture::Bytes World() {
  fixture::GameSpec game = fixture::SmallGame(48);
  game.actors.clear();
  game.regions.clear();
  for (int r = 0; r < kRegions; ++r) {
    fixture::RegionSpec region;
    region.x = r * kRegionWidth;
    region.y = 0;
    region.width = kRegionWidth;
    region.height = 240;
    for (int a = 0; a < kActorsPerRegion; ++a) {
      fixture::ActorRecordSpec actor;
      actor.name = "tree" + std::to_string(a);
      actor.cloneIndex = r;
      actor.kind = 5;
      actor.width = 8;
      actor.height = 8;
      actor.originX = r * kRegionWidth + a * 7;
      actor.originY = (a * 37) % 230;
      game.actors.push_back(actor);
      region.names.push_back(actor.name + "." + std::to_string(r));
    }
    game.regions.push_back(region);
  }
  return fixture::WriteGameStream(game);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Seconds per frame of the scrolling pass (mean and worst), and of a step whose view did not move
// (still).
struct Scroll {
  double mean = 0, worst = 0, still = 0;
};

// A full game is built, timed and torn down on each call, so no state carries over from one
// benchmark iteration to the next.
Scroll Run(const fixture::Bytes& bytes) {
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrStage* stage = new KrStage(screen);
  GameControl* controller = new GameControl;
  controller->CreateAxis();
  SetResourceFileVersion(0);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  // A stream that will not load aborts, so a broken world never yields timings.
  if (!controller->LoadGame(stream, false, 0)) abort();
  controller->standalone = 1;
  controller->gameMode = 1;
  Actor* view = new Actor(tvkString("view"), nullptr, kActorView, 0, 0, false, nullptr, false, -1);
  Scroll result;
  int frames = 0;
  // x goes from 0 to 39,680 in steps of 8, which gives 4,961 timed frames. Each timed frame covers
  // the region step and the delivery of the destroy messages it queued.
  for (int x = 0; x + 320 <= kRegions * kRegionWidth; x += kStep, ++frames) {
    view->SetPosition(x, 0, false);
    auto start = std::chrono::steady_clock::now();
    RegionLoad::UpdateView();
    controller->DeliverActorMessages();
    double frame = Seconds(std::chrono::steady_clock::now() - start);
    result.mean += frame;
    result.worst = std::max(result.worst, frame);
  }
  result.mean /= frames;
  auto start = std::chrono::steady_clock::now();
  // The view stays at its last position, so these 1,000 steps time the region step alone. Their
  // mean becomes the still figure.
  for (int i = 0; i < 1000; ++i) RegionLoad::UpdateView();
  result.still = Seconds(std::chrono::steady_clock::now() - start) / 1000;
  controller->gameMode = 0;
  controller->gameStream = nullptr;
  RegionLoad::DetachAll();
  RegionLoad::DeleteAll();
  // Actor keys are collected before any delete. Passes repeat until a scan finds no live actor
  // other than the axis.
  for (;;) {
    std::vector<Actor*> live;
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > a(controller->registry.liveActors);
    for (a.Begin(); !a.Done(); a.Next())
      if (a.Key() != controller->axis) live.push_back(a.Key());
    if (live.empty()) break;
    for (Actor* actor : live) delete actor;
  }
  controller->DeliverActorMessages();
  Actor* axis = controller->axis;
  // The controller's pointer to the axis is cleared before the axis is deleted.
  controller->axis = nullptr;
  delete axis;
  delete controller;
  delete stage;
  SDL_FreeSurface(screen);
  tvkRWclose(stream);
  Actor::RemoveAllCloneCounters();
  return result;
}

void BM_RegionStep(benchmark::State& state) {
  fixture::Bytes bytes = World();
  // The best run's figures: the machine is shared, and a frame another
  // process interrupts says nothing about the step.
  Scroll best;
  // Each figure keeps its own minimum over the five runs, so the mean, worst and still values can
  // come from different runs. The two ratios then mix those runs.
  best.mean = best.worst = best.still = 1e9;
  for (auto _ : state) {
    Scroll run = Run(bytes);
    best.mean = std::min(best.mean, run.mean);
    best.worst = std::min(best.worst, run.worst);
    best.still = std::min(best.still, run.still);
  }
  state.counters["us_mean_frame"] = best.mean * 1e6;
  state.counters["us_worst_frame"] = best.worst * 1e6;
  state.counters["us_still_frame"] = best.still * 1e6;
  state.counters["ratio_worst_over_mean"] = best.worst / best.mean;
  state.counters["ratio_mean_over_still"] = best.mean / best.still;
}

BENCHMARK(BM_RegionStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The last argument, 0, leaves a driver already set in the environment in place. Otherwise the
  // dummy drivers let SDL start without a display or sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) return 1;
  // The capture object lives until main returns, so it spans every benchmark run.
  tvkLogCapture quiet;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
