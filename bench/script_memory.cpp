// Script memory costs against plain host references in the same run:
// allocation against malloc/free, tracked allocation against it, and a
// translated load against a raw pointer load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "interpreter/script_memory.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

const int kBatch = 1000;

// The fixed seed gives every benchmark the same sequence. Each size takes two draws: when the
// first is not a multiple of 8 (7 of 8 cases) the size is 16 to 255 bytes, otherwise 1024 to 9215.
std::vector<uint32_t> request_sizes() {
    std::mt19937 random(99);
    std::vector<uint32_t> sizes(kBatch);
    for (uint32_t& size : sizes)
        size = random() % 8 ? 16 + random() % 240 : 1024 + random() % 8192;
    return sizes;
}

// Allocates the whole batch of 1000 before freeing any, so up to 1000 blocks are live at once;
// every allocation benchmark here follows the same pattern.
void BM_Reference_MallocFree(benchmark::State& state) {
    std::vector<uint32_t> sizes = request_sizes();
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = malloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < kBatch; ++i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Reference_MallocFree);

void BM_ScriptMemoryAllocateFree(benchmark::State& state) {
    static script_memory_t space;
    // The 64 MiB reservation is made once, on the first run of the function; if it failed, every
    // run skips.
    static bool reserved = space.reserve(64u << 20);
    if (!reserved) {
        state.SkipWithError("no reservation");
        return;
    }
    std::vector<uint32_t> sizes = request_sizes();
    std::vector<script_addr_t> blocks(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = space.allocate(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < kBatch; ++i)
            space.free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ScriptMemoryAllocateFree);

void BM_TrackedScriptMallocFree(benchmark::State& state) {
    std::vector<uint32_t> sizes = request_sizes();
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = tracked_script_malloc("", 0, sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < kBatch; ++i)
            tracked_free("", 0, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TrackedScriptMallocFree);

const uint32_t kWords = 4096;

void BM_Reference_RawLoad(benchmark::State& state) {
    // Every word is 3, so a pass sums to 12288; handing base to DoNotOptimize at each step keeps
    // the compiler from folding or hoisting the loads.
    std::vector<uint32_t> words(kWords, 3);
    const uint32_t* base = words.data();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kWords; ++i) {
            benchmark::DoNotOptimize(base);
            sum += base[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_Reference_RawLoad);

void BM_TranslatedLoad(benchmark::State& state) {
    // The block is zeroed, so the sum is 0; passing each address through DoNotOptimize makes every
    // load pay its own 4-byte translation, and a null translation adds 0.
    script_addr_t block = script_memory().allocate_zeroed(kWords * 4);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kWords; ++i) {
            script_addr_t address = block + i * 4;
            benchmark::DoNotOptimize(address);
            const uint32_t* word = static_cast<const uint32_t*>(script_translate(address, 4));
            sum += word ? *word : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
    // The block is freed only after every pass has finished with it.
    script_memory().free(block);
}
BENCHMARK(BM_TranslatedLoad);

}  // namespace

BENCHMARK_MAIN();
