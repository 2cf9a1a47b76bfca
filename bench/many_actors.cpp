// Games with many actors, played headless through the player's own
// start-up: load the game, play 30 frames, leave play (the orderly shutdown)
// with 1,000, 10,000 and 50,000 sprite actors, all under the Axis (flat) or
// each the parent of the next (chain); and with 1,000 and 10,000 in a chain
// that drifts along a path with the view at its deep end (view in chain),
// where the view's place changes every frame.
//
// Every run plays in a child process of its own, as a player plays one game
// per process: a run in the benchmark's own process would find the heap an
// earlier run left (a small game reuses its pages and finds them in the
// cache, a large one finds them scattered), so the sizes would be compared
// under different conditions.
//
// Counters: milliseconds of each phase (load: opening the game and the first
// two frames, the second of which creates the actors; frames: the 28 frames
// after them; leave: the shutdown), microseconds per actor of the whole run,
// and per_actor_growth: that figure over the 1,000-actor run of the same
// shape in the same run (1.0 is linear; goal: at most 1.5 at 50,000);
// load_growth, frames_growth and leave_growth: the same for each phase;
// growth_past_startup: per_actor_growth with the time of a game without
// actors (the start-up every run pays) taken from both runs first, so that
// the start-up cannot hide growth at 1,000.
//
// BM_Makers: 10,000 and 40,000 makers, each of which makes an actor in its
// Create Actor event (the load region gets an actor more with every event);
// load_ratio at 40,000: its load over the 10,000-maker load of the same run
// (linear is 4; when the walk went over the whole region again after every
// event, 20,000 makers took 5 times the CPU time of 10,000 in tvk-headless).
//
// BM_OldClones: 10,000 and 40,000 actors of one name in an old game file
// (version 8) whose records all store clone index 0, each resolved to the
// next free index as it loads; load_ratio at 40,000: its load over the
// 10,000 load of the same run (linear is 4; when each record walked the
// name's whole list to find who held an index, 40,000 took 8 times 10,000:
// 9.4 s against 1.2 s).
//
// BM_OldClonesAtTheTop: 5,000 and 20,000 actors of one name in an old game
// file whose records all store the largest clone index (2147483647): record
// i takes the lowest index free, i - 1. BM_MakersPastTheTop: 5,000 and
// 20,000 makers whose "made" record stores the largest index, so that every
// actor they make takes the lowest index free. load_ratio at 20,000: its
// load over the 5,000 one of the same run (linear is 4; when each choice
// walked and sorted every actor of the name, 11 to 18 and 14 to 17).
//
// BM_DeleteRegions: 10,000 and 40,000 regions made in a started game
// without actors, then deleted all at once (as clearing the game deletes
// them); delete_ratio at 40,000: that deletion over the 10,000 one of the
// same run (linear is 4; when the deletion started its walk of the region
// table over at the first bucket after each region, it was 8.9: 1.45 s
// against 0.16 s).
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/RegionLoad.h"
#include "bench/FastestPlay.h"
#include "bench/PlayFrames.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/RunInChild.h"
#include "bench/StartGameFile.h"
#include "bench/SdlForBenchmarks.h"
#include "foundation/GameFilePath.h"
#include "foundation/tvkString.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/PlayerStartup.h"
#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"
#include "script/ScriptBridge.h"
#include "tests/fixture/ManyActorsGame.h"

namespace {

constexpr int kFrames = 30;
// The frame whose region step creates the actors.
constexpr int kLoadingFrame = 2;
constexpr int kSmallestCount = 1000;
// The shapes (the benchmark's second argument): 0 flat, 1 chain, and:
constexpr int kViewInChain = 2;
constexpr int kMakersSmall = 10000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Phases {
  double load = 0, frames = 0, leave = 0;
  int framesRun = 0;
  double Total() const { return load + frames + leave; }
};

// Plays the game file in the current directory; false when it does not open.
bool Play(const std::string& fileName, Phases* phases) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  auto t0 = std::chrono::steady_clock::now();
  if (!StartGameFile(fileName)) return false;
  auto t1 = t0;
  int frames = PlayFrames(kFrames, [&](int frame) {
    if (frame == kLoadingFrame) t1 = std::chrono::steady_clock::now();
  });
  auto t2 = std::chrono::steady_clock::now();
  LeavePlay();
  auto t3 = std::chrono::steady_clock::now();
  phases->load = Seconds(t1 - t0);
  phases->frames = Seconds(t2 - t1);
  phases->leave = Seconds(t3 - t2);
  phases->framesRun = frames;
  return true;
}

// The 1,000-actor run's phases, by shape, and the run without actors.
std::map<int, Phases> smallest;
Phases startup;
bool startupKnown = false;

void BM_ManyActors(benchmark::State& state) {
  int count = int(state.range(0));
  fixture::ActorTree tree = state.range(1) ? fixture::ActorTree::kChain : fixture::ActorTree::kFlat;
  fixture::ManyActorsChain chain;
  chain.viewAtDeepEnd = chain.drifting = state.range(1) == kViewInChain;
  std::string fileName = "tvk-many-actors-" + std::to_string(getpid()) + ".game";
  auto write = [&](const std::string& file) {
    return fixture::ManyActorsGame(count, tree, fixture::RecordOrder::kParentsFirst, chain).WriteTo(file);
  };
  Phases best;
  if (!FastestPlay(state, fileName, kFrames, write, Play, &best)) return;
  state.counters["load_ms"] = best.load * 1e3;
  state.counters["frames_ms"] = best.frames * 1e3;
  state.counters["leave_ms"] = best.leave * 1e3;
  if (count == 0) {
    startup = best;
    startupKnown = true;
    return;
  }
  state.counters["us_per_actor"] = best.Total() / count * 1e6;
  int shape = int(state.range(1));
  if (count == kSmallestCount) {
    smallest[shape] = best;
  } else if (smallest.count(shape)) {
    // Per actor at this count over per actor at the smallest count.
    double scale = double(kSmallestCount) / count;
    const Phases& base = smallest[shape];
    state.counters["per_actor_growth"] = best.Total() / base.Total() * scale;
    state.counters["load_growth"] = best.load / base.load * scale;
    state.counters["frames_growth"] = best.frames / base.frames * scale;
    state.counters["leave_growth"] = best.leave / base.leave * scale;
    if (startupKnown)
      state.counters["growth_past_startup"] =
          (best.Total() - startup.Total()) / (base.Total() - startup.Total()) * scale;
  }
}

// The load of a game of `count` actors as gameOf describes it, and its ratio
// to the load of the small size played earlier in the same run.
void LoadOfMany(benchmark::State& state, const std::string& stem, fixture::GameSpec (*gameOf)(int),
                std::map<int, Phases>& loads, int smallCount = kMakersSmall) {
  int count = int(state.range(0));
  std::string fileName = stem + std::to_string(getpid()) + ".game";
  auto write = [&](const std::string& file) { return fixture::MinimalGameOf(gameOf(count)).WriteTo(file); };
  Phases best;
  if (!FastestPlay(state, fileName, kFrames, write, Play, &best)) return;
  state.counters["load_ms"] = best.load * 1e3;
  state.counters["frames_ms"] = best.frames * 1e3;
  loads[count] = best;
  if (count != smallCount && loads.count(smallCount))
    state.counters["load_ratio"] = best.load / loads[smallCount].load;
}

std::map<int, Phases> makers;

void BM_Makers(benchmark::State& state) {
  LoadOfMany(state, "tvk-makers-", [](int count) { return fixture::ManyMakersSpec(count); }, makers);
}

std::map<int, Phases> oldClones;

void BM_OldClones(benchmark::State& state) {
  LoadOfMany(state, "tvk-old-clones-", [](int count) { return fixture::ManyOldClonesSpec(count); }, oldClones);
}

constexpr int kTopIndexSmall = 5000;
std::map<int, Phases> oldClonesAtTop;

void BM_OldClonesAtTheTop(benchmark::State& state) {
  LoadOfMany(
      state, "tvk-old-clones-top-", [](int count) { return fixture::ManyOldClonesSpec(count, INT32_MAX); },
      oldClonesAtTop, kTopIndexSmall);
}

std::map<int, Phases> makersPastTop;

void BM_MakersPastTheTop(benchmark::State& state) {
  LoadOfMany(
      state, "tvk-makers-top-", [](int count) { return fixture::ManyMakersSpec(count, INT32_MAX); }, makersPastTop,
      kTopIndexSmall);
}

std::map<int, Phases> deletedRegions;

void BM_DeleteRegions(benchmark::State& state) {
  int count = int(state.range(0));
  std::string fileName = "tvk-delete-regions-" + std::to_string(getpid()) + ".game";
  auto write = [](const std::string& file) { return fixture::MinimalGame().WriteTo(file); };
  // The leave phase here times the deletion of the regions.
  auto playAndDelete = [count](const std::string& file, Phases* phases) {
    ScopedVirtualClock clock(1000);
    ResetGameClock();
    if (!StartGameFile(file)) return false;
    phases->framesRun = PlayFrames(kFrames, [](int) {});
    for (int i = 0; i < count; ++i) new RegionLoad;
    auto t0 = std::chrono::steady_clock::now();
    RegionLoad::DeleteAll();
    phases->leave = Seconds(std::chrono::steady_clock::now() - t0);
    return true;
  };
  Phases best;
  if (!FastestPlay(state, fileName, kFrames, write, playAndDelete, &best)) return;
  state.counters["delete_ms"] = best.leave * 1e3;
  deletedRegions[count] = best;
  if (count != kMakersSmall && deletedRegions.count(kMakersSmall))
    state.counters["delete_ratio"] = best.leave / deletedRegions[kMakersSmall].leave;
}

// Second argument: 0 flat, 1 chain, 2 view in chain. The short runs the
// growth figures divide by run first, and more often: their best is the
// steadier.
BENCHMARK(BM_ManyActors)
    ->ArgNames({"actors", "chain"})
    ->Args({0, 0})  // start-up alone
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, kViewInChain})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyActors)
    ->ArgNames({"actors", "chain"})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Args({10000, kViewInChain})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Makers)
    ->ArgName("makers")
    ->Arg(kMakersSmall)
    ->Arg(4 * kMakersSmall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OldClones)
    ->ArgName("clones")
    ->Arg(kMakersSmall)
    ->Arg(4 * kMakersSmall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OldClonesAtTheTop)
    ->ArgName("clones")
    ->Arg(kTopIndexSmall)
    ->Arg(4 * kTopIndexSmall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MakersPastTheTop)
    ->ArgName("makers")
    ->Arg(kTopIndexSmall)
    ->Arg(4 * kTopIndexSmall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DeleteRegions)
    ->ArgName("regions")
    ->Arg(kMakersSmall)
    ->Arg(4 * kMakersSmall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunPlayedGameBenchmarks(argc, argv);
}
