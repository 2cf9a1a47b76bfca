// Games whose action tables inherit along one chain of parent names
// (tests/fixture/ActionChainGame.h), 5,000 and 20,000 tables long, played
// headless through the player's own start-up: load the game and play its
// first frames (the box's table loads its chain on the box's first use),
// then leave play.
//
// Every run plays in a child process of its own, as a player plays one game
// per process, and is timed on that process's CPU clock.
//
// Counters: CPU milliseconds of the load (opening the game and its first
// frames) and of leaving play; growth: the whole run at 20,000 over the run
// at 5,000 in the same run (4 is linear; goal: at most 8).
//
// Tables joining one long chain (tests/fixture/ActionChainGame.h, LongChain):
// BM_JoiningTables loads a chain of N links and N tables each naming one
// link as its parent, with a record of its own and one actor each (1,000 and
// 4,000): a table that joins must not walk the chain to join it. Counters as
// above; growth is the 4,000 run over the 1,000 run.
// BM_ChainPlay plays such games for kPlayFrames frames, timing those after
// the first kLoadingFrames (which load the actors): the joining tables
// without records of their own (500, 2,000, 1,000, 4,000), and N clones of
// the deepest link of an N-link chain (500, 2,000); every actor's Draw
// Actor event reaches the root's record every frame. Counters: CPU milliseconds of the frames after the loading
// ones (frames_ms); frames_growth is a run's over the run of a quarter its
// size in the same family (4 is linear; goal: at most 8).
//
// `bench_action_chains --write LENGTH FILE` writes one of the games for
// playing by hand.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/FastestPlay.h"
#include "bench/LoadAndLeave.h"
#include "bench/PlayFrames.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/StartGameFile.h"
#include "bench/ThreadCpuSeconds.h"
#include "game/GameClock.h"
#include "platform/ClockHooks.h"
#include "tests/fixture/ActionChainGame.h"

namespace {

constexpr int kFrames = 3;

using Phases = LoadAndLeavePhases;

bool Play(const std::string& fileName, Phases* phases) { return PlayLoadAndLeave(fileName, kFrames, phases); }

// The shorter chain's run.
Phases shorter;
bool haveShorter = false;

void BM_ActionChain(benchmark::State& state) {
  int length = int(state.range(0));
  std::string fileName = "tvk-action-chain-" + std::to_string(getpid()) + ".game";
  Phases best;
  auto write = [&](const std::string& file) {
    return fixture::ActionChainGame(length, fixture::ChainEnd::kRoot).WriteTo(file);
  };
  if (!FastestPlay(state, fileName, kFrames, write, Play, &best)) return;
  ReportLoadAndLeave(state, best);
  if (!haveShorter) {
    shorter = best;
    haveShorter = true;
    return;
  }
  ReportGrowth(state, best, shorter);
}

// The shorter chain first: the longer one divides by it.
BENCHMARK(BM_ActionChain)->ArgNames({"tables"})->Arg(5000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

std::string GameFileName(const char* what) { return std::string("tvk-") + what + "-" + std::to_string(getpid()) + ".game"; }

// The joining tables' load; the 1,000 run first.
Phases joinBase;
bool haveJoinBase = false;

void BM_JoiningTables(benchmark::State& state) {
  int length = int(state.range(0));
  Phases best;
  auto write = [&](const std::string& file) {
    return fixture::LongChainGame(length, fixture::ChainUsers::kJoinersWithRecords).WriteTo(file);
  };
  if (!FastestPlay(state, GameFileName("joining-tables"), kFrames, write, Play, &best)) return;
  ReportLoadAndLeave(state, best);
  if (!haveJoinBase) {
    joinBase = best;
    haveJoinBase = true;
    return;
  }
  ReportGrowth(state, best, joinBase);
}

BENCHMARK(BM_JoiningTables)->ArgNames({"links"})->Arg(1000)->Arg(4000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The first kLoadingFrames frames load the actors and their tables and are
// left out; the frames after them are timed.
constexpr int kPlayFrames = 42;
constexpr int kLoadingFrames = 12;

struct PlayPhases {
  double load = 0, frames = 0, leave = 0;
  int framesRun = 0;
  double Total() const { return load + frames + leave; }
};

bool PlayTimingFrames(const std::string& fileName, PlayPhases* phases) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  double t0 = ThreadCpuSeconds();
  if (!StartGameFile(fileName)) return false;
  double t1 = 0;
  int frames = PlayFrames(kPlayFrames, [&](int frame) {
    if (frame == kLoadingFrames) t1 = ThreadCpuSeconds();
  });
  double t2 = ThreadCpuSeconds();
  LeavePlay();
  double t3 = ThreadCpuSeconds();
  phases->load = t1 - t0;
  phases->frames = t2 - t1;
  phases->leave = t3 - t2;
  phases->framesRun = frames;
  return true;
}

// Each family's runs by size, for the growth over a quarter the size.
std::map<int, PlayPhases> playedJoiners, playedClones;

void ChainPlay(benchmark::State& state, fixture::ChainUsers users, std::map<int, PlayPhases>* played) {
  int length = int(state.range(0));
  PlayPhases best;
  auto write = [&](const std::string& file) { return fixture::LongChainGame(length, users).WriteTo(file); };
  if (!FastestPlay(state, GameFileName("chain-play"), kPlayFrames, write, PlayTimingFrames, &best)) return;
  state.counters["load_ms"] = best.load * 1e3;
  state.counters["frames_ms"] = best.frames * 1e3;
  (*played)[length] = best;
  std::map<int, PlayPhases>::const_iterator base = played->find(length / 4);
  if (base != played->end() && length % 4 == 0) state.counters["frames_growth"] = best.frames / base->second.frames;
}

void BM_ChainPlayJoiners(benchmark::State& state) {
  ChainPlay(state, fixture::ChainUsers::kJoinersInheriting, &playedJoiners);
}
void BM_ChainPlayClones(benchmark::State& state) { ChainPlay(state, fixture::ChainUsers::kBottomClones, &playedClones); }

BENCHMARK(BM_ChainPlayJoiners)
    ->ArgNames({"links"})
    ->Arg(500)
    ->Arg(2000)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainPlayClones)->ArgNames({"links"})->Arg(500)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--write") == 0)
    return fixture::ActionChainGame(atoi(argv[2]), fixture::ChainEnd::kRoot).WriteTo(argv[3]) ? 0 : 1;
  return RunPlayedGameBenchmarks(argc, argv);
}
