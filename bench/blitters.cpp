// Megapixels per second of every blitter (4-byte sources, as the engine's
// frames and bitmaps hand them over) at run lengths 1, 8, 64 and 320, with
// the same work done in the same iteration by memcpy of the same bytes and
// by SDL_BlitSurface at the same depth (plain copy, per-pixel SDL_SRCALPHA,
// colour key with SDL_RLEACCEL). The blitter is called once per run, as
// drawing code calls it; SDL_BlitSurface once per rectangle of 64 runs
// (sdl_alpha) and, at the blitter's own granularity, once per run
// (sdl_alpha_run). Timing the blitter and its references side
// by side, chunk after chunk, keeps the ratios steady on a loaded machine.
// A table of the ratios (reference time over blitter time: above 1 means
// the blitter is faster) follows the runs; with --benchmark_repetitions=N it
// shows the medians.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/SdlForBenchmarks.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

namespace {

const int kRows = 64;
const int kMaxRun = 320;
const int kRepeats = 8;  // rows x repeats per timed chunk
const int kRunLengths[] = {1, 8, 64, 320};

struct Depth {
  const char* name;
  int bits;  // 0 for the memory target (compared with 32-bit references)
  Uint32 rmask, gmask, bmask;
};
const Depth kDepths[] = {
    {"16", 16, 0xF800, 0x07E0, 0x001F},
    {"24", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"mem", 0, 0xFF0000, 0x00FF00, 0x0000FF},
};

const char* const kEntryNames[] = {"Simple_NoAlpha", "Color_NoAlpha",
                                   "Alpha_NoAlpha",  "Full_NoAlpha",
                                   "Simple_Alpha",   "Color_Alpha",
                                   "Alpha_Alpha",    "Full_Alpha"};
const char* const kReferences[] = {"memcpy", "sdl_copy", "sdl_alpha", "sdl_rle",
                                   "sdl_alpha_run"};
enum { kMemcpy, kSdlCopy, kSdlAlpha, kSdlRle, kSdlAlphaPerRun, kReferenceCount };

// A sprite-like source: runs of clear, opaque and partly clear pixels.
SDL_Surface* MakeSource(bool withAlpha) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kMaxRun, kRows, 32, 0xFF0000,
                                        0xFF00, 0xFF, withAlpha ? 0xFF000000 : 0);
  std::mt19937 rng(7);
  Uint32* p = static_cast<Uint32*>(s->pixels);
  for (int i = 0; i < kMaxRun * kRows; ++i) {
    const int band = (i / 13) % 3;
    const Uint32 alpha = band == 0 ? 0 : band == 1 ? 255 : 1 + rng() % 254;
    p[i] = (rng() & 0xFFFFFF) | (alpha << 24);
  }
  return s;
}

SDL_Surface* MakeScreen(const Depth& d) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, kMaxRun, kRows, d.bits ? d.bits : 32,
                              d.rmask, d.gmask, d.bmask, 0);
}

KrTint TintFor(int entry) {
  KrTint t;
  switch (entry % 4) {
    case 1: t.Set(200, 20, 128, 0, 255, 40, 255); break;
    case 2: t.SetAlpha(160); break;
    case 3: t.Set(200, 20, 128, 0, 255, 40, 160); break;
    default: break;
  }
  return t;
}

// The references: SDL sources prepared for each blit mode, and memcpy from
// the blitter's own source rows into its own target rows (same bytes, same
// alignment).
struct References {
  SDL_Surface* copySource;
  SDL_Surface* alphaSource;
  SDL_Surface* keySource;
  SDL_Surface* screen;
  const SDL_Surface* blitSource;
  const KrDrawTarget* blitTarget;
  int bytes;

  References(const Depth& d, const SDL_Surface* source, const KrDrawTarget* target)
      : copySource(MakeSource(false)), alphaSource(MakeSource(true)),
        keySource(MakeSource(false)), screen(MakeScreen(d)),
        blitSource(source), blitTarget(target),
        bytes(d.bits ? d.bits / 8 : 4) {
    SDL_SetAlpha(copySource, 0, 255);
    // The clear pixels of the alpha source become the key colour.
    Uint32* p = static_cast<Uint32*>(keySource->pixels);
    const Uint32* a = static_cast<const Uint32*>(alphaSource->pixels);
    for (int i = 0; i < kMaxRun * kRows; ++i)
      p[i] = (a[i] >> 24) == 0 ? 0xFF00FF : (a[i] & 0xFFFFFF) | 0x010101;
    SDL_SetColorKey(keySource, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0xFF00FF);
  }
  ~References() {
    SDL_FreeSurface(copySource);
    SDL_FreeSurface(alphaSource);
    SDL_FreeSurface(keySource);
    SDL_FreeSurface(screen);
  }
  void Run(int which, int run) {
    if (which == kMemcpy) {
      for (int y = 0; y < kRows; ++y)
        memcpy(static_cast<uint8_t*>(blitTarget->pixels) + y * int(blitTarget->pitch),
               static_cast<const uint8_t*>(blitSource->pixels) + y * blitSource->pitch,
               size_t(run) * bytes);
      return;
    }
    if (which == kSdlAlphaPerRun) {
      for (int y = 0; y < kRows; ++y) {
        SDL_Rect area = {0, Sint16(y), Uint16(run), 1};
        SDL_Rect at = {0, Sint16(y), 0, 0};
        SDL_BlitSurface(alphaSource, &area, screen, &at);
      }
      return;
    }
    SDL_Surface* source = which == kSdlCopy ? copySource : which == kSdlAlpha ? alphaSource : keySource;
    SDL_Rect area = {0, 0, Uint16(run), Uint16(kRows)};
    SDL_Rect at = {0, 0, 0, 0};
    SDL_BlitSurface(source, &area, screen, &at);
  }
};

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_Blitter(benchmark::State& state, int depth, int entry) {
  const int run = int(state.range(0));
  const Depth& d = kDepths[depth];
  SDL_Surface* source = MakeSource(true);
  SDL_Surface* screen = MakeScreen(d);
  KrDrawTarget target;
  if (d.bits)
    target.Init(screen);
  else
    target.InitFromMemory(screen->pixels, kMaxRun, kRows);
  References refs(d, source, &target);
  const KrTint tint = TintFor(entry);
  const KrBlitter blit = target.GetBlitterAt(entry);
  double mine = 0, theirs[kReferenceCount] = {};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < kRepeats; ++r)
      for (int y = 0; y < kRows; ++y)
        blit(&target, static_cast<uint8_t*>(target.pixels) + y * int(target.pitch),
             static_cast<const uint8_t*>(source->pixels) + y * source->pitch, 4, run, tint);
    benchmark::ClobberMemory();
    Clock::time_point mark = Clock::now();
    const double spent = Seconds(start, mark);
    mine += spent;
    for (int which = 0; which < kReferenceCount; ++which) {
      for (int r = 0; r < kRepeats; ++r) refs.Run(which, run);
      benchmark::ClobberMemory();
      const Clock::time_point next = Clock::now();
      theirs[which] += Seconds(mark, next);
      mark = next;
    }
    state.SetIterationTime(spent);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRepeats * kRows * run);
  for (int which = 0; which < kReferenceCount; ++which)
    state.counters[kReferences[which]] = mine > 0 ? theirs[which] / mine : 0;
  SDL_FreeSurface(screen);
  SDL_FreeSurface(source);
}

std::string RunName(int depth, int entry) {
  return std::string(kDepths[depth].name) + "_" + kEntryNames[entry];
}

void RegisterAll() {
  for (int d = 0; d < 4; ++d)
    for (int e = 0; e < KrDrawTarget::kBlitterCount; ++e) {
      benchmark::internal::Benchmark* b =
          benchmark::RegisterBenchmark(RunName(d, e).c_str(), BM_Blitter, d, e);
      for (int run : kRunLengths) b->Arg(run);
      b->UseManualTime();
    }
}

// Collects each run's pixel rate and ratios for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Row {
    double rate = 0;
    double ratio[kReferenceCount] = {};
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      Row row;
      auto rate = r.counters.find("items_per_second");
      if (rate != r.counters.end()) row.rate = rate->second.value;
      for (int which = 0; which < kReferenceCount; ++which) {
        auto it = r.counters.find(kReferences[which]);
        if (it != r.counters.end()) row.ratio[which] = it->second.value;
      }
      rows[r.run_name.str()] = row;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Row> rows;
};

void PrintRatios(const RatioReporter& reporter) {
  if (reporter.rows.empty()) return;  // nothing ran: a filter or a listing
  printf("\nSpeed ratios (reference time / blitter time, same iterations)\n");
  printf("%-20s %5s %9s %8s %9s %10s %8s %14s\n", "blitter", "run", "Mpix/s", "memcpy",
         "sdl_copy", "sdl_alpha", "sdl_rle", "sdl_alpha_run");
  for (int d = 0; d < 4; ++d)
    for (int e = 0; e < KrDrawTarget::kBlitterCount; ++e)
      for (int run : kRunLengths) {
        auto it = reporter.rows.find(RunName(d, e) + "/" + std::to_string(run) + "/manual_time");
        if (it == reporter.rows.end()) continue;
        const RatioReporter::Row& row = it->second;
        printf("%-20s %5d %9.1f %8.2f %9.2f %10.2f %8.2f %14.2f\n", RunName(d, e).c_str(), run,
               row.rate / 1e6, row.ratio[kMemcpy], row.ratio[kSdlCopy], row.ratio[kSdlAlpha],
               row.ratio[kSdlRle], row.ratio[kSdlAlphaPerRun]);
      }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  StartSdlForBenchmarks(SDL_INIT_VIDEO);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  SDL_Quit();
  return 0;
}
