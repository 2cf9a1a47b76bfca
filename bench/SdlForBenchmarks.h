// SDL as the benchmarks start it: without its parachute, and with Ctrl-C
// (and a plain kill) ending the program. SDL's event layer turns SIGINT and
// SIGTERM into quit events that no benchmark reads, which would leave a
// run of hours impossible to interrupt.
#ifndef TVK_BENCH_SDLFORBENCHMARKS_H
#define TVK_BENCH_SDLFORBENCHMARKS_H

#include <SDL/SDL.h>

#include <csignal>
#include <cstdint>

// SDL_Init with the subsystems; its result.
inline int StartSdlForBenchmarks(uint32_t subsystems) {
  int result = SDL_Init(subsystems | SDL_INIT_NOPARACHUTE);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return result;
}

#endif
