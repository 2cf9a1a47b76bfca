// Drawing a 64x64 sprite frame with transparent runs, unscaled, on a screen
// surface, against SDL_BlitSurface of the same picture from a surface of the
// screen's depth with a colour key and SDL_RLEACCEL. The frame and SDL's
// blit are timed side by side, chunk after chunk, in the same iterations;
// the counter sdl_ratio is SDL's time over the frame's (above 1: the frame
// draws faster). A table of the ratios follows the runs.
//
// Screens of 32 and 16 bits; the frame holds 3-byte opaque runs, as frames
// made from 32-bit pictures are stored.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench/SdlForBenchmarks.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrTint.h"

namespace {

const int kSize = 64;
const int kScreenW = 320, kScreenH = 240;
const int kDrawsPerChunk = 16;

// Opaque pixels inside a disc, with transparent runs cut through it.
bool Opaque(int x, int y) {
  const int dx = x - 32, dy = y - 32;
  if (dx * dx + dy * dy > 31 * 31) return false;
  return ((x / 5 + y / 3) % 4) != 0;
}

uint32_t Colour(int x, int y) {
  return 0xff000000u | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) |
         uint32_t((x + y) & 0xff);
}

SDL_Surface* MakeSurface(int w, int h, int bits) {
  if (bits == 16)
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0,
                                0x001F, 0);
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00,
                              0xFF, 0);
}

// The picture on a surface of the given depth, transparent pixels in the
// key colour, made ready for RLE blits.
SDL_Surface* SdlSource(int bits) {
  SDL_Surface* s = MakeSurface(kSize, kSize, bits);
  const Uint32 key = SDL_MapRGB(s->format, 0xff, 0x00, 0xff);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t c = Colour(x, y);
      const Uint32 v = Opaque(x, y)
                           ? SDL_MapRGB(s->format, uint8_t(c >> 16),
                                        uint8_t(c >> 8), uint8_t(c))
                           : key;
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch +
                   x * s->format->BytesPerPixel;
      if (bits == 16)
        *reinterpret_cast<uint16_t*>(p) = uint16_t(v);
      else
        *reinterpret_cast<uint32_t*>(p) = v;
    }
  SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
  return s;
}

// The frame encoded by the engine from the picture as 32-bit pixels with
// alpha (transparent pixels alpha 0): 3-byte opaque runs, as frames made
// from pictures are stored.
bool EncodeFrame(KrRunFrame* frame) {
  std::vector<uint32_t> argb(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      argb[y * kSize + x] = Opaque(x, y) ? Colour(x, y) : 0;
  KrDrawTarget target;
  return target.InitFromMemory(argb.data(), kSize, kSize) &&
         KrRunFrame::CreateFromSurface(frame, &target, 0, 0, kSize, kSize, 0,
                                       0, 0, 0);
}

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_SpriteDraw(benchmark::State& state, int screenBits) {
  SDL_Surface* screen = MakeSurface(kScreenW, kScreenH, screenBits);
  SDL_Surface* source = SdlSource(screenBits);
  KrRunFrame frame;
  if (!EncodeFrame(&frame)) {
    state.SkipWithError("frame could not be encoded");
    return;
  }
  KrDrawTarget target(screen);
  const KrTint tint;
  const KrBounds clip(0, 0, kScreenW - 1, kScreenH - 1);
  double mine = 0, sdl = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDrawsPerChunk; ++i) {
      const int x = 10 + (i % 4) * 70, y = 10 + (i / 4) * 55;
      frame.Draw(&target, KrPlacement(x, y, 1, 1), tint, clip);
    }
    benchmark::ClobberMemory();
    const Clock::time_point mid = Clock::now();
    for (int i = 0; i < kDrawsPerChunk; ++i) {
      SDL_Rect at;
      at.x = Sint16(10 + (i % 4) * 70);
      at.y = Sint16(10 + (i / 4) * 55);
      SDL_BlitSurface(source, 0, screen, &at);
    }
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    mine += Seconds(start, mid);
    sdl += Seconds(mid, end);
    state.SetIterationTime(Seconds(start, mid));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerChunk);
  state.counters["sdl_ratio"] = mine > 0 ? sdl / mine : 0;
  frame.Free();
  SDL_FreeSurface(source);
  SDL_FreeSurface(screen);
}

// Collects the ratios for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
        continue;
      auto it = r.counters.find("sdl_ratio");
      if (it != r.counters.end()) ratios[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ratios;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  StartSdlForBenchmarks(SDL_INIT_VIDEO);
  benchmark::RegisterBenchmark("sprite64_screen32", BM_SpriteDraw, 32)
      ->UseManualTime();
  benchmark::RegisterBenchmark("sprite64_screen16", BM_SpriteDraw, 16)
      ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.ratios.empty())
    printf("\nSDL colour-key RLE blit time / frame draw time (above 1: faster)\n");
  for (const auto& entry : reporter.ratios)
    printf("%-40s %6.2f\n", entry.first.c_str(), entry.second);
  SDL_Quit();
  return 0;
}
