// Canvas lines as scripts draw them (DrawCanvasLine through a draw target
// over the canvas bitmap, every pixel mapped by KrDrawTarget::PutPixel),
// against a reference in the same iteration that writes the same pen
// points straight into the bitmap (WalkPenPoint with a direct writer along
// the same Bresenham steps). Pen sizes 1, 3 and 15; random lines, a third
// of them reaching outside the canvas. The counter "ratio" is reference
// time over line time: below 1 means the draw target's pixel writer costs
// more than direct stores.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "actors/CanvasDrawing.h"
#include "sprite/KrDrawTarget.h"

namespace {

const int kWidth = 320, kHeight = 240, kLines = 256;

struct Line {
  int x1, y1, x2, y2;
};

std::vector<Line> RandomLines() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> x(-kWidth / 2, kWidth + kWidth / 2);
  std::uniform_int_distribution<int> y(-kHeight / 2, kHeight + kHeight / 2);
  std::vector<Line> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back({x(rng), y(rng), x(rng), y(rng)});
  return lines;
}

struct Direct {
  uint32_t* pixels;
};

void WriteDirect(void* context, int x, int y, uint32_t word) {
  static_cast<Direct*>(context)->pixels[y * kWidth + x] = word;
}

// The same steps as DrawPenLine, with direct stores.
void ReferenceLine(uint32_t* pixels, const CanvasClip& clip, Line l, uint32_t word, int size) {
  if (!ClipLine(&l.x1, &l.y1, &l.x2, &l.y2, clip)) return;
  Direct direct = {pixels};
  int ax = 2 * std::abs(l.x2 - l.x1), ay = 2 * std::abs(l.y2 - l.y1);
  int sx = l.x2 >= l.x1 ? 1 : -1, sy = l.y2 >= l.y1 ? 1 : -1;
  int x = l.x1, y = l.y1;
  if (ax > ay) {
    for (int d = ay - (ax >> 1);; d += ay) {
      WalkPenPoint(x, y, size, clip, WriteDirect, &direct, word);
      if (x == l.x2) return;
      x += sx;
      if (d >= 0) y += sy, d -= ax;
    }
  }
  for (int d = ax - (ay >> 1);; d += ax) {
    WalkPenPoint(x, y, size, clip, WriteDirect, &direct, word);
    if (y == l.y2) return;
    y += sy;
    if (d >= 0) x += sx, d -= ay;
  }
}

void BM_CanvasLines(benchmark::State& state) {
  const int size = int(state.range(0));
  std::vector<uint32_t> bitmap(size_t(kWidth) * kHeight, 0x01000000u);
  std::vector<uint32_t> reference(bitmap);
  KrDrawTarget target;
  if (!target.InitFromMemory(bitmap.data(), kWidth, kHeight)) {
    state.SkipWithError("no draw target");
    return;
  }
  const CanvasClip clip = {0, 0, kWidth, kHeight};
  const std::vector<Line> lines = RandomLines();
  double lineSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (const Line& l : lines) DrawCanvasLine(&target, clip, l.x1, l.y1, l.x2, l.y2, 0xff336699u, size);
    auto t1 = std::chrono::steady_clock::now();
    for (const Line& l : lines) ReferenceLine(reference.data(), clip, l, 0xff336699u, size);
    auto t2 = std::chrono::steady_clock::now();
    lineSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::DoNotOptimize(reference.data());
  }
  if (bitmap != reference) state.SkipWithError("the reference drew other pixels");
  state.counters["ratio"] = lineSeconds > 0 ? referenceSeconds / lineSeconds : 0;
}
BENCHMARK(BM_CanvasLines)->Arg(1)->Arg(3)->Arg(15);

}  // namespace

BENCHMARK_MAIN();
