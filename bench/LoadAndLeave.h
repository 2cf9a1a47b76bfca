// A game's play timed in two phases, for the benchmarks that load a game of
// many things through the player's own start-up: the load (opening the game
// and playing its first frames, where what it names loads on demand) and
// leaving play (the orderly shutdown), each on the thread's CPU clock.
#ifndef TVK_BENCH_LOADANDLEAVE_H
#define TVK_BENCH_LOADANDLEAVE_H

#include <benchmark/benchmark.h>

#include <string>

#include "bench/PlayFrames.h"
#include "bench/StartGameFile.h"
#include "bench/ThreadCpuSeconds.h"
#include "game/GameClock.h"
#include "platform/ClockHooks.h"

struct LoadAndLeavePhases {
  double load = 0, leave = 0;
  int framesRun = 0;
  double Total() const { return load + leave; }
};

// Starts the game on a virtual clock, plays frameCount frames, then leaves
// play. played() is asked after the frames, outside both phases' times:
// false makes framesRun -1, so that the play does not count. False when the
// game does not open.
template <typename Played>
bool PlayLoadAndLeave(const std::string& fileName, int frameCount, LoadAndLeavePhases* phases, Played played) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  double t0 = ThreadCpuSeconds();
  if (!StartGameFile(fileName)) return false;
  int frames = PlayFrames(frameCount);
  double t1 = ThreadCpuSeconds();
  bool counts = played();
  LeavePlay();
  double t2 = ThreadCpuSeconds();
  phases->load = t1 - t0;
  phases->leave = t2 - t1;
  phases->framesRun = counts ? frames : -1;
  return true;
}

inline bool PlayLoadAndLeave(const std::string& fileName, int frameCount, LoadAndLeavePhases* phases) {
  return PlayLoadAndLeave(fileName, frameCount, phases, [] { return true; });
}

// The counters of a play: CPU milliseconds of each phase.
inline void ReportLoadAndLeave(benchmark::State& state, const LoadAndLeavePhases& best) {
  state.counters["load_ms"] = best.load * 1e3;
  state.counters["leave_ms"] = best.leave * 1e3;
}

// The growth counters of a larger game's play over a smaller one's in the
// same run: the whole play's and the load's.
inline void ReportGrowth(benchmark::State& state, const LoadAndLeavePhases& best, const LoadAndLeavePhases& base) {
  state.counters["growth"] = best.Total() / base.Total();
  state.counters["load_growth"] = best.load / base.load;
}

#endif
