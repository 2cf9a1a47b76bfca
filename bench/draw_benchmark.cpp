// The start-up's draw benchmark (five frames of two full-screen canvases
// through a temporary engine, set-up included) against the same frames drawn
// with SDL_BlitSurface (a 32-bit per-pixel-alpha surface of the same pixels,
// made and filled in the same way, blitted twice per frame over a cleared
// screen, then the screen updated), on a 320 x 240 screen at 16 and 32 bits.
// Both are timed in the same iteration, one after the other, so that the
// ratio (SDL time over engine time: above 1 means the engine is faster)
// stays steady on a loaded machine.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <stdlib.h>

#include <chrono>

#include "bench/SdlForBenchmarks.h"
#include "game/DrawBenchmark.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void DrawWithSdl(SDL_Surface* screen) {
  SDL_Surface* canvas =
      SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, screen->w, screen->h, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  SDL_LockSurface(canvas);
  for (int y = 0; y < canvas->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<char*>(canvas->pixels) + y * canvas->pitch);
    for (int x = 0; x < canvas->w; ++x) row[x] = (x & 1) && (y & 1) ? 0xFF010101u : 0x00010101u;
  }
  SDL_UnlockSurface(canvas);
  for (int i = 0; i < kFrames; ++i) {
    SDL_FillRect(screen, nullptr, 0);
    SDL_Rect first = {Sint16(i), 0, 0, 0};
    SDL_Rect second = {Sint16(-i), 0, 0, 0};
    SDL_BlitSurface(canvas, nullptr, screen, &first);
    SDL_BlitSurface(canvas, nullptr, screen, &second);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
  }
  SDL_FreeSurface(canvas);
}

void BM_DrawBenchmark(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  StartSdlForBenchmarks(SDL_INIT_VIDEO);
  SDL_Surface* screen = SDL_SetVideoMode(kWidth, kHeight, int(state.range(0)), SDL_SWSURFACE);
  if (!screen) {
    state.SkipWithError("no video mode");
    return;
  }
  double engineSeconds = 0;
  double sdlSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RunDrawBenchmark(screen));
    engineSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    DrawWithSdl(screen);
    sdlSeconds += Seconds(start);
  }
  double runs = double(state.iterations());
  state.counters["engine_ms"] = 1000 * engineSeconds / runs;
  state.counters["sdl_blit_ms"] = 1000 * sdlSeconds / runs;
  state.counters["sdl_over_engine"] = sdlSeconds / engineSeconds;
  SDL_Quit();
}
BENCHMARK(BM_DrawBenchmark)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
