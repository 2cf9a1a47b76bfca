// Fuzz target: block expansion in every codec, straight and through
// ReadBlock. Input: byte 0 picks the game-file version and the version rule,
// bytes 1-2 the expanded size (LE16), the rest is the compressed block. The
// output buffer is exactly the asked size, so any overrun is reported.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Compression.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  return 0;
}
