// The retrying allocator against plain malloc, and the Gl containers against
// the standard ones, in the same run. Ratios are what matter: MemAlloc should
// cost about what malloc does when nothing fails, and the containers should
// stay within a small factor of their standard counterparts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "foundation/GlGrowArray.h"
#include "foundation/GlSList.h"
#include "foundation/MemoryPolicy.h"

namespace {

void BM_MallocFreeReference(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFreeReference)->Arg(16)->Arg(4096);

void BM_MemAllocFree(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = MemAlloc(size);
    benchmark::DoNotOptimize(block);
    MemFree(block);
  }
}
BENCHMARK(BM_MemAllocFree)->Arg(16)->Arg(4096);

void BM_PurgeableAllocFree(benchmark::State& state) {
  for (auto _ : state) {
    void* block = nullptr;
    AllocPurgeable(&block, 4096);
    UnlockPurgeable(block);
    benchmark::DoNotOptimize(block);
    PurgeMemory(1);  // drops the record and frees the block
  }
}
BENCHMARK(BM_PurgeableAllocFree);

void BM_VectorPushBackReference(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> items;
    for (int i = 0; i < state.range(0); ++i) items.push_back(i);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_VectorPushBackReference)->Arg(1000);

void BM_GlGrowArrayPushBack(benchmark::State& state) {
  for (auto _ : state) {
    GlGrowArray<int> items;
    for (int i = 0; i < state.range(0); ++i) items.PushBack(i);
    benchmark::DoNotOptimize(items.Items());
  }
}
BENCHMARK(BM_GlGrowArrayPushBack)->Arg(1000);

void BM_DequeQueueReference(benchmark::State& state) {
  for (auto _ : state) {
    std::deque<int> queue;
    for (int i = 0; i < state.range(0); ++i) queue.push_back(i);
    while (!queue.empty()) queue.pop_front();
  }
}
BENCHMARK(BM_DequeQueueReference)->Arg(1000);

void BM_GlSListQueue(benchmark::State& state) {
  for (auto _ : state) {
    GlSList<int> queue;
    for (int i = 0; i < state.range(0); ++i) queue.PushBack(i);
    while (!queue.Empty()) queue.PopFront();
  }
}
BENCHMARK(BM_GlSListQueue)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
