// Block expansion rate (bytes of output per second) of the arithmetic
// decoder against LZO1X and UCL NRV2B on the same data, each block made by
// the fixture's encoder of its codec. Compare bytes_per_second of the
// arithmetic rows with the LZO and UCL rows of the same data: the library
// rows are the reference measured in the same run. The arithmetic decoder
// works bit by bit, so it is expected to be far slower; the figure sizes
// how long a damaged block declaring a large size takes to run out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/Compression.h"
#include "foundation/ReadingSettings.h"
#include "tests/fixture/BlockCompressor.h"

namespace {

const size_t kBytes = 1 << 20;

// Pixels of a sprite sheet: runs of a few colours with transparent gaps.
fixture::Bytes PixelLike() {
  std::mt19937 generator(7);
  fixture::Bytes data;
  while (data.size() < kBytes) {
    const uint32_t colour = generator() % 6 == 0 ? 0 : (0xff000000u | (generator() & 0x3f3f3f) * 4);
    const size_t run = 1 + generator() % 24;
    for (size_t i = 0; i < run && data.size() < kBytes; i += 1)
      for (int b = 0; b < 4; ++b) data.push_back(uint8_t(colour >> (8 * b)));
  }
  data.resize(kBytes);
  return data;
}

// Bytes of a small alphabet with no runs: harder for every codec.
fixture::Bytes SmallAlphabet() {
  std::mt19937 generator(11);
  fixture::Bytes data(kBytes);
  for (uint8_t& byte : data) byte = uint8_t('a' + generator() % 12);
  return data;
}

template <fixture::Bytes (*Data)()>
void Expand(benchmark::State& state, fixture::Codec codec, uint32_t gameVersion) {
  const fixture::Bytes data = Data();
  const fixture::Bytes block = fixture::CompressBlock(data, codec);
  std::vector<uint8_t> out(data.size());
  const uint32_t saved = GetGameFileVersion();
  SetGameFileVersion(gameVersion);
  for (auto _ : state) {
    Compression compression;
    bool expanded = compression.Decompress(block.data(), uint32_t(block.size()), out.data(),
                                           uint32_t(out.size()), true);
    benchmark::DoNotOptimize(expanded);
    benchmark::DoNotOptimize(out.data());
  }
  SetGameFileVersion(saved);
  if (out != data) state.SkipWithError("the block did not expand to its data");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.counters["ratio"] = double(block.size()) / double(data.size());
}

void BM_Pixels_Arithmetic(benchmark::State& state) { Expand<PixelLike>(state, fixture::Codec::kArithmetic, 18); }
void BM_Pixels_LzoReference(benchmark::State& state) { Expand<PixelLike>(state, fixture::Codec::kLzo, 19); }
void BM_Pixels_UclReference(benchmark::State& state) { Expand<PixelLike>(state, fixture::Codec::kUcl, 48); }
void BM_Alphabet_Arithmetic(benchmark::State& state) { Expand<SmallAlphabet>(state, fixture::Codec::kArithmetic, 18); }
void BM_Alphabet_LzoReference(benchmark::State& state) { Expand<SmallAlphabet>(state, fixture::Codec::kLzo, 19); }
void BM_Alphabet_UclReference(benchmark::State& state) { Expand<SmallAlphabet>(state, fixture::Codec::kUcl, 48); }

BENCHMARK(BM_Pixels_Arithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixels_LzoReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixels_UclReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alphabet_Arithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alphabet_LzoReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alphabet_UclReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
