// A game that plays many distinct sounds packed in its container
// (tests/fixture/EmbeddedSoundsGame.h), played headless through the
// player's own start-up: load the game and play its first frames (the first
// plays every sound, each opened from the container by name), then leave
// play. 10,000 and 40,000 sounds.
//
// Every run plays in a child process of its own, as a player plays one game
// per process, and is timed on that process's CPU clock.
//
// Counters: CPU milliseconds of the load (opening the game and its first
// frames) and of leaving play; growth: the whole run at 40,000 sounds over
// the run at 10,000 in the same run (4 is linear; goal: at most 8),
// load_growth and leave_growth the same per phase.
//
// `bench_embedded_files --write COUNT FILE` writes the game of COUNT sounds
// for playing by hand.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/FastestPlay.h"
#include "bench/LoadAndLeave.h"
#include "bench/PlayedGameBenchmarks.h"
#include "game/GameControl.h"
#include "tests/fixture/EmbeddedSoundsGame.h"

namespace {

constexpr int kFrames = 3;

using Phases = LoadAndLeavePhases;

// A play counts only when every sound was opened and loaded.
bool Play(const std::string& fileName, int sounds, Phases* phases) {
  return PlayLoadAndLeave(fileName, kFrames, phases,
                          [&] { return TheGameControl()->soundCache.numItems == sounds; });
}

// The run of the smaller count.
Phases smaller;
bool haveSmaller = false;

void BM_EmbeddedSounds(benchmark::State& state) {
  int count = int(state.range(0));
  std::string fileName = "tvk-embedded-sounds-" + std::to_string(getpid()) + ".game";
  Phases best;
  auto write = [&](const std::string& file) { return fixture::EmbeddedSoundsGame(count).WriteTo(file); };
  auto play = [&](const std::string& file, Phases* out) { return Play(file, count, out); };
  if (!FastestPlay(state, fileName, kFrames, write, play, &best)) return;
  ReportLoadAndLeave(state, best);
  if (!haveSmaller) {
    smaller = best;
    haveSmaller = true;
    return;
  }
  ReportGrowth(state, best, smaller);
  state.counters["leave_growth"] = best.leave / smaller.leave;
}

// The smaller count first: the larger one divides by it.
BENCHMARK(BM_EmbeddedSounds)->ArgName("sounds")->Arg(10000)->Arg(40000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--write") == 0)
    return fixture::EmbeddedSoundsGame(atoi(argv[2])).WriteTo(argv[3]) ? 0 : 1;
  return RunPlayedGameBenchmarks(argc, argv);
}
