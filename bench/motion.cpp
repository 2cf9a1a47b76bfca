// Per-frame motion work: sampling a path for 1000 moving actors, and stepping
// 1000 animation sequences, each against a bare reference in the same run.
// The path reference evaluates the same spline from a plain key array with
// none of the player's guards (clamping, shared frames, end detection by
// index, finiteness); the sequence reference is a bare counter step with its
// rate ratio worked out in advance. Compare items_per_second of each pair
// (goal: the player at least a third of its reference; the difference is
// what the guards against stored data, and a division per step instead of a
// ratio worked out in advance, cost).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "actors/Path.h"
#include "actors/Sequence.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/fixture/PathRecordWriter.h"

namespace {

const int kActors = 1000;
const int kKeys = 16;
const int kKeySpacing = 12;

std::vector<fixture::PathKeySpec> Keys() {
  std::vector<fixture::PathKeySpec> keys;
  for (int i = 0; i < kKeys; ++i) {
    fixture::PathKeySpec key;
    key.x = (i * 37) % 200;
    key.y = (i * 53) % 150;
    key.tension = (i % 3) * 0.25;
    key.frame = uint16_t(i * kKeySpacing);
    keys.push_back(key);
  }
  return keys;
}

std::unique_ptr<Path> MakePath() {
  fixture::PathSpec spec;
  spec.name = "bench";
  spec.keys = Keys();
  fixture::ByteWriter out;
  fixture::WritePathRecord(out, spec, false);
  SetStreamStringPrefixed(false);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  auto path = std::make_unique<Path>();
  path->Load(stream);
  tvkRWclose(stream);
  return path;
}

void BM_PathSample_Player(benchmark::State& state) {
  auto path = MakePath();
  int frames = path->GetFrameCount();
  int frame = 0;
  for (auto _ : state) {
    int sum = 0;
    for (int actor = 0; actor < kActors; ++actor) {
      int x, y;
      path->GetXY((frame + actor * 7) % frames, &x, &y);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
    ++frame;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kActors);
}
BENCHMARK(BM_PathSample_Player);

struct PlainKey {
  double v[2], t, c, b;
  int frame;
};

// The spline alone: segment search and the Kochanek-Bartels blend.
void PlainEvaluate(const std::vector<PlainKey>& k, int f, double* out) {
  size_t i = 1;
  while (i < k.size() - 1 && f > k[i].frame) ++i;
  const PlainKey &k0 = k[i - 1], &k1 = k[i];
  double L = k1.frame - k0.frame, t = (f - k0.frame) / L;
  double t2 = t * t, t3 = t * t2, z = 3 * t2 - 2 * t3;
  double h1 = 1 - z, h2 = z, h3 = t3 - 2 * t2 + t, h4 = t3 - t2;
  double a0 = (1 - k0.t) * (1 + k0.c) * (1 + k0.b), b0 = (1 - k0.t) * (1 - k0.c) * (1 - k0.b);
  double a1 = (1 - k1.t) * (1 - k1.c) * (1 + k1.b), b1 = (1 - k1.t) * (1 + k1.c) * (1 - k1.b);
  for (int c = 0; c < 2; ++c) {
    double d = k1.v[c] - k0.v[c];
    double o = i == 1 ? (a0 + b0) * 0.5 * d
                      : L / (k1.frame - k[i - 2].frame) * (a0 * (k0.v[c] - k[i - 2].v[c]) + b0 * d);
    double n = i == k.size() - 1 ? (a1 + b1) * 0.5 * d
                                 : L / (k[i + 1].frame - k0.frame) * (a1 * d + b1 * (k[i + 1].v[c] - k1.v[c]));
    out[c] = k0.v[c] * h1 + k1.v[c] * h2 + o * h3 + n * h4;
  }
}

void BM_PathSample_PlainReference(benchmark::State& state) {
  std::vector<PlainKey> keys;
  for (const fixture::PathKeySpec& key : Keys()) {
    keys.push_back({{key.x, key.y}, key.tension, key.continuity, key.bias, key.frame});
  }
  int frames = keys.back().frame;
  int frame = 0;
  for (auto _ : state) {
    int sum = 0;
    for (int actor = 0; actor < kActors; ++actor) {
      double out[2];
      PlainEvaluate(keys, (frame + actor * 7) % frames, out);
      sum += int(out[0]) + int(out[1]);
    }
    benchmark::DoNotOptimize(sum);
    ++frame;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kActors);
}
BENCHMARK(BM_PathSample_PlainReference);

void BM_SequenceStep_Player(benchmark::State& state) {
  std::vector<std::unique_ptr<Sequence>> sequences;
  for (int i = 0; i < kActors; ++i) {
    sequences.push_back(std::make_unique<Sequence>(Sequence::kFrameList));
    sequences.back()->SetFramesText("0;1;2;3;4;5;6;7", uint16_t(10 + i % 21));
  }
  for (auto _ : state) {
    int sum = 0;
    for (auto& sequence : sequences) {
      int index;
      sum += sequence->NextFrame(true, &index, 30);
      sum += sequence->GetFrame(index);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kActors);
}
BENCHMARK(BM_SequenceStep_Player);

void BM_SequenceStep_CounterReference(benchmark::State& state) {
  struct Counter {
    double accumulator = 0, step;
    int index = -1, count = 8;
    uint16_t frames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  };
  // Separate objects, as the player's sequences are.
  std::vector<std::unique_ptr<Counter>> counters;
  for (int i = 0; i < kActors; ++i) {
    counters.push_back(std::make_unique<Counter>());
    counters.back()->step = (10 + i % 21) / 30.0;
  }
  for (auto _ : state) {
    int sum = 0;
    for (auto& counter : counters) {
      Counter& c = *counter;
      bool due = c.accumulator == 0.0;
      c.accumulator += c.step;
      if (c.accumulator >= 1.0) c.accumulator = 0.0;
      if (due) {
        c.index = (c.index + 1) % c.count;
        sum += c.index == c.count - 1;
      }
      sum += c.frames[c.index < 0 ? 0 : c.index];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kActors);
}
BENCHMARK(BM_SequenceStep_CounterReference);

}  // namespace

BENCHMARK_MAIN();
