// The fastest of a benchmark's plays of one game, each in a child process of
// its own, for the benchmarks that time a whole game's phases: a play that
// another process slowed says nothing about the player.
#ifndef TVK_BENCH_FASTESTPLAY_H
#define TVK_BENCH_FASTESTPLAY_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/RunInChild.h"

// Writes the game file by write(fileName) in a child too (so that the plays
// find no heap the writer left), then plays it by play(fileName, &phases) in
// a child once per iteration of the state, keeping in *best the play of the
// least Total(); every play must run `frames` frames. Removes the file.
// False, with the state's error set, when nothing was timed.
template <typename Phases, typename Write, typename Play>
bool FastestPlay(benchmark::State& state, const std::string& fileName, int frames, Write write, Play play,
                 Phases* best) {
  bool written = false;
  RunInChild([&](bool* ok) { return *ok = write(fileName); }, &written);
  if (!written) {
    state.SkipWithError("cannot write the game file");
    return false;
  }
  bool any = false;
  for (auto _ : state) {
    Phases run;
    bool played = RunInChild([&](Phases* out) { return play(fileName, out); }, &run);
    if (!played || run.framesRun != frames) {
      state.SkipWithError("the game did not play its frames");
      break;
    }
    if (!any || run.Total() < best->Total()) *best = run;
    any = true;
  }
  std::remove(fileName.c_str());
  return any;
}

#endif
