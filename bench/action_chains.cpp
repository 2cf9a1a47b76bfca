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
// `bench_action_chains --write LENGTH FILE` writes one of the games for
// playing by hand.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/FastestPlay.h"
#include "bench/LoadAndLeave.h"
#include "bench/PlayedGameBenchmarks.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--write") == 0)
    return fixture::ActionChainGame(atoi(argv[2]), fixture::ChainEnd::kRoot).WriteTo(argv[3]) ? 0 : 1;
  return RunPlayedGameBenchmarks(argc, argv);
}
