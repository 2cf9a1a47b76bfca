// CRC-32 throughput against zlib's crc32, and little-endian 16- and 32-bit
// reads from a memory stream against memcpy-based reads of the same buffer.
// Compare the bytes_per_second of each pair (goal for the CRC: at least 0.8
// of zlib's).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/Crc32.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"

namespace {

std::vector<unsigned char> RandomBuffer(size_t size) {
  std::mt19937 generator(1);
  std::vector<unsigned char> data(size);
  for (unsigned char& byte : data) byte = static_cast<unsigned char>(generator());
  return data;
}

const size_t kCrcBytes = 1 << 20;
const size_t kWords = 1 << 16;

void BM_Crc32_Player(benchmark::State& state) {
  std::vector<unsigned char> data = RandomBuffer(kCrcBytes);
  for (auto _ : state) benchmark::DoNotOptimize(Crc32(data.data(), int(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCrcBytes));
}
BENCHMARK(BM_Crc32_Player);

void BM_Crc32_ZlibReference(benchmark::State& state) {
  std::vector<unsigned char> data = RandomBuffer(kCrcBytes);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), uInt(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCrcBytes));
}
BENCHMARK(BM_Crc32_ZlibReference);

// Sums kWords words of the given width read through the stream.
template <typename Word, Word (*Read)(tvkRWops*)>
void ReadFromMemoryStream(benchmark::State& state) {
  std::vector<unsigned char> data = RandomBuffer(kWords * sizeof(Word));
  tvkRWops* stream = tvkRWFromConstMem(data.data(), int(data.size()));
  for (auto _ : state) {
    tvkRWseek(stream, 0, SEEK_SET);
    uint32_t sum = 0;
    for (size_t i = 0; i < kWords; ++i) sum += Read(stream);
    benchmark::DoNotOptimize(sum);
  }
  tvkRWclose(stream);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kWords * sizeof(Word)));
}

// The same sum with each word copied out of the buffer by memcpy; the
// cursor escapes so the loop cannot collapse into wide loads.
template <typename Word>
void ReadWithMemcpy(benchmark::State& state) {
  std::vector<unsigned char> data = RandomBuffer(kWords * sizeof(Word));
  for (auto _ : state) {
    const unsigned char* cursor = data.data();
    uint32_t sum = 0;
    for (size_t i = 0; i < kWords; ++i) {
      Word word;
      memcpy(&word, cursor, sizeof(Word));
      cursor += sizeof(Word);
      benchmark::DoNotOptimize(cursor);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kWords * sizeof(Word)));
}

void BM_ReadLE32_MemoryStream(benchmark::State& state) {
  ReadFromMemoryStream<uint32_t, StreamReadLE32>(state);
}
BENCHMARK(BM_ReadLE32_MemoryStream);

void BM_ReadLE32_MemcpyReference(benchmark::State& state) { ReadWithMemcpy<uint32_t>(state); }
BENCHMARK(BM_ReadLE32_MemcpyReference);

void BM_ReadLE16_MemoryStream(benchmark::State& state) {
  ReadFromMemoryStream<uint16_t, StreamReadLE16>(state);
}
BENCHMARK(BM_ReadLE16_MemoryStream);

void BM_ReadLE16_MemcpyReference(benchmark::State& state) { ReadWithMemcpy<uint16_t>(state); }
BENCHMARK(BM_ReadLE16_MemcpyReference);

}  // namespace

BENCHMARK_MAIN();
