// Loading a game: the game stream of a fixture game with 1,000 actor
// records, then every record read on demand, as a game without regions
// does on its first frames. The reference in the same run is the same game
// with 100 records: the counters give the time per record of each and
// their ratio (about 1 when loading cost grows linearly with the records).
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

fixture::Bytes GameOf(int actors) {
  fixture::GameSpec game = fixture::SmallGame(48);
  game.actors.clear();
  game.regions.clear();
  for (int i = 0; i < actors; ++i) {
    fixture::ActorRecordSpec actor;
    actor.name = "rock" + std::to_string(i % 50);
    actor.cloneIndex = i / 50;
    actor.kind = 5;
    actor.width = 16;
    actor.height = 16;
    actor.originX = (i % 40) * 20;
    actor.originY = (i / 40) * 20;
    actor.depth = uint32_t(i);
    game.actors.push_back(actor);
  }
  return fixture::WriteGameStream(game);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Seconds per record: the stream, then every actor of the actor table.
double LoadAll(const fixture::Bytes& bytes, int records) {
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrStage* stage = new KrStage(screen);
  GameControl* controller = new GameControl;
  controller->CreateAxis();
  SetResourceFileVersion(0);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  auto start = std::chrono::steady_clock::now();
  if (!controller->LoadGame(stream, false, 0)) abort();
  std::vector<tvkString> names;
  GlMapIterator<tvkString, stActorState, GlStringHash> it(controller->actorStates);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Key().ContainsDot()) names.push_back(it.Key());
  for (tvkString& name : names)
    if (!Actor::LoadActorByName(name.GetCharBuf(), false)) abort();
  double perRecord = Seconds(std::chrono::steady_clock::now() - start) / records;
  controller->gameStream = nullptr;
  RegionLoad::DeleteAll();
  controller->ClearGame();
  for (;;) {
    std::vector<Actor*> live;
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > a(controller->registry.liveActors);
    for (a.Begin(); !a.Done(); a.Next())
      if (a.Key() != controller->axis) live.push_back(a.Key());
    if (live.empty()) break;
    for (Actor* actor : live) delete actor;  // no parents among them
  }
  Actor* axis = controller->axis;
  controller->axis = nullptr;
  delete axis;
  delete controller;
  delete stage;
  SDL_FreeSurface(screen);
  tvkRWclose(stream);
  Actor::RemoveAllCloneCounters();
  return perRecord;
}

void BM_GameLoad(benchmark::State& state) {
  fixture::Bytes small = GameOf(100), large = GameOf(1000);
  // The fastest of the runs: the machine is shared, and a run another
  // process interrupts says nothing about the loader.
  double smallTime = 1e9, largeTime = 1e9;
  for (auto _ : state) {
    smallTime = std::min(smallTime, LoadAll(small, 100));
    largeTime = std::min(largeTime, LoadAll(large, 1000));
  }
  state.counters["us_per_record_100"] = smallTime * 1e6;
  state.counters["us_per_record_1000"] = largeTime * 1e6;
  state.counters["ms_load_1000"] = largeTime * 1000 * 1e3;
  state.counters["ratio_1000_over_100"] = largeTime / smallTime;
}

BENCHMARK(BM_GameLoad)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) return 1;
  tvkLogCapture quiet;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
