// Fuzz target: block expansion in every codec, straight and through
// ReadBlock. Input: byte 0 picks the game-file version and the version rule,
// bytes 1-2 the expanded size (LE16), the rest is the compressed block. The
// output buffer is exactly the asked size, so any overrun is reported. The
// same bytes are then compressed with the fixture's encoder of every codec
// and must expand to exactly themselves.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "foundation/Compression.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"
#include "tests/fixture/BlockCompressor.h"

namespace {

// Each codec, with a game-file version that selects it.
void CheckRoundTrips(const uint8_t* data, uint32_t size) {
  if (size == 0) return;
  const fixture::Bytes original(data, data + size);
  const struct {
    fixture::Codec codec;
    uint32_t version;
  } codecs[] = {{fixture::Codec::kArithmetic, 18}, {fixture::Codec::kLzo, 19}, {fixture::Codec::kUcl, 48}};
  for (const auto& c : codecs) {
    const fixture::Bytes block = fixture::CompressBlock(original, c.codec);
    // The library's compressor failed, or the arithmetic format cannot carry
    // the data (the encoder refuses rather than miscode it).
    if (block.empty()) continue;
    SetGameFileVersion(c.version);
    std::vector<uint8_t> out(size + 16, 0xEE);
    Compression compression;
    fuzz::check(compression.Decompress(block.data(), uint32_t(block.size()), out.data(), size, true));
    fuzz::check(std::equal(original.begin(), original.end(), out.begin()));
    for (size_t i = size; i < out.size(); ++i) fuzz::check(out[i] == 0xEE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 3) return 0;
  static const uint32_t versions[] = {10, 18, 19, 20, 48};
  SetGameFileVersion(versions[(data[0] & 0x7F) % 5]);
  bool byGameVersion = (data[0] & 0x80) == 0;
  uint32_t fullSize = uint32_t(data[1] | data[2] << 8);
  const uint8_t* block = data + 3;
  uint32_t blockSize = uint32_t(size - 3);

  std::vector<uint8_t> out(fullSize ? fullSize : 1);
  Compression compression;
  compression.Decompress(blockSize ? block : nullptr, blockSize, out.data(), fullSize, byGameVersion);

  tvkRWops* stream = tvkRWFromConstMem(block, int(blockSize));
  if (stream) {
    Compression reader;
    reader.ReadBlock(stream, blockSize, out.data(), fullSize);
    tvkRWclose(stream);
  }
  CheckRoundTrips(block, blockSize < 4096 ? blockSize : 4096);
  return 0;
}
