// The start of a benchmark program that plays games: SDL's dummy drivers
// (no window, no sound device), the scripts' builtins, a quiet log, then the
// benchmarks the command line selects.
#ifndef TVK_BENCH_PLAYEDGAMEBENCHMARKS_H
#define TVK_BENCH_PLAYEDGAMEBENCHMARKS_H

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/tvkLog.h"
#include "script/ScriptBridge.h"

// Runs the selected benchmarks; the program's exit code.
inline int RunPlayedGameBenchmarks(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  InstallScriptBridge();
  tvkLogCapture quiet;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#endif
