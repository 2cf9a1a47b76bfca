// A frame of N moving nodes on a headless SDL screen: the incremental redraw
// (only dirty rectangles) against a full redraw of the same scene in the same
// run. Reports microseconds per frame of each and their ratio
// (full / incremental: above 1 means the dirty rectangles pay off).
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/SdlForBenchmarks.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"

namespace {

struct Scene {
  SDL_Surface* screen = 0;
  KrStage* stage = 0;
  std::vector<TestBlock*> nodes;
  std::vector<int> dx, dy, x, y;
  int width = 0, height = 0;

  Scene(int w, int h, int bits, int count) : width(w), height(h) {
    screen = SDL_SetVideoMode(w, h, bits, SDL_SWSURFACE);
    stage = new KrStage(screen);
    std::mt19937 rng(count * 7 + bits);
    std::uniform_int_distribution<int> px(0, w - 16), py(0, h - 16), dir(-2, 2);
    for (int i = 0; i < count; ++i) {
      TestBlock* b = new TestBlock(16, 16, KrColor::Make(200, 40, 40),
                                   KrColor::Make(40, 200, 40));
      x.push_back(px(rng));
      y.push_back(py(rng));
      dx.push_back(dir(rng) | 1);
      dy.push_back(dir(rng) | 1);
      b->SetPosition(FixedPoint(x.back()), FixedPoint(y.back()));
      b->SetDepth(i);
      stage->Tree()->Insert(0, b);
      nodes.push_back(b);
    }
    stage->Draw();
  }
  ~Scene() { delete stage; }

  // Every node takes one step, bouncing off the screen edges.
  void Move() {
    for (size_t i = 0; i < nodes.size(); ++i) {
      x[i] += dx[i];
      y[i] += dy[i];
      if (x[i] < 0 || x[i] > width - 16) dx[i] = -dx[i];
      if (y[i] < 0 || y[i] > height - 16) dy[i] = -dy[i];
      nodes[i]->SetPosition(FixedPoint(x[i]), FixedPoint(y[i]));
    }
  }

  void IncrementalFrame() {
    Move();
    stage->Draw();
  }

  void FullFrame() {
    Move();
    stage->InvalidateRect(stage->ScreenBounds(), 0);
    stage->Draw();
  }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Args: width, height, bits per pixel, node count. Frames alternate between
// the two ways so that both see the same scenes and the same machine state.
void BM_SceneFrame(benchmark::State& state) {
  Scene scene(int(state.range(0)), int(state.range(1)), int(state.range(2)),
              int(state.range(3)));
  double incremental = 0, full = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    scene.IncrementalFrame();
    auto t1 = std::chrono::steady_clock::now();
    scene.FullFrame();
    auto t2 = std::chrono::steady_clock::now();
    incremental += Seconds(t1 - t0);
    full += Seconds(t2 - t1);
    ++frames;
    state.SetIterationTime(Seconds(t1 - t0));
  }
  if (frames == 0) return;
  state.counters["incremental_us"] = incremental / frames * 1e6;
  state.counters["full_us"] = full / frames * 1e6;
  state.counters["full_over_incremental"] = full / incremental;
}

void SceneArgs(benchmark::internal::Benchmark* b) {
  for (int n : {10, 100, 1000}) {
    b->Args({320, 240, 16, n});
    b->Args({640, 480, 32, n});
  }
  b->ArgNames({"w", "h", "bpp", "nodes"});
}

BENCHMARK(BM_SceneFrame)->Apply(SceneArgs)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
