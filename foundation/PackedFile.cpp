// Size-framed files (see PackedFile.h).
#include "foundation/PackedFile.h"

#include <cstdint>

#include "foundation/Compression.h"
#include "foundation/FilePaths.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

// outSize gets the header's full size even when loading is then refused. A stored size below the
// full one means compressed data: full 1000, stored 400 reads 400 bytes and expands them to 1000.
// A stored size of 1000 or more reads 1000 raw bytes.
unsigned char* PackedFile::DecompressFile(const char* path, uint32_t* outSize) {
  tvkRWops* file = OpenFile(path, "rb");
  if (!file) return nullptr;
  uint32_t fullSize = 0;
  uint32_t storedSize = 0;
  bool headerRead = StreamReadLE32(file, &fullSize) && StreamReadLE32(file, &storedSize);
  if (outSize) *outSize = fullSize;
  int64_t left = StreamBytesLeft(file);
  bool compressed = storedSize < fullSize;
  uint32_t bytesToRead = compressed ? storedSize : fullSize;
  unsigned char* result = nullptr;
  // Refused when the header is short, when fewer bytes remain than must be read, or when the full
  // size exceeds what Compression will expand.
  if (headerRead && left >= int64_t(bytesToRead) && fullSize <= Compression::MaxExpandedSize()) {
    // Asks for at least 1 byte, so an empty file still yields a non-null buffer.
    result = static_cast<unsigned char*>(MemAlloc(fullSize ? fullSize : 1));
  } else {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "packed file %s refused: sizes %u/%u do not fit its %lld bytes",
           path ? path : "", fullSize, storedSize, static_cast<long long>(left));
  }
  bool loaded = false;
  if (result && !compressed) {
    loaded = fullSize == 0 || StreamReadExact(file, result, int(fullSize), 1);
  } else if (result) {
    Compression compression;
    loaded = compression.ReadBlock(file, storedSize, result, fullSize);
  }
  tvkRWclose(file);
  if (!loaded) {
    // Size refusals were logged above, so only a failed read or expansion is logged as damage.
    if (result) tvkLog(TVK_LOG_WARNING, "BLOCK", "packed file %s refused: damaged", path ? path : "");
    MemFree(result);
    return nullptr;
  }
  return result;
}

int PackedFile::StoreFileToStream(const char* sourcePath, tvkRWops* stream) {
  if (!stream) return 0;
  tvkRWops* source = OpenFile(sourcePath, "rb");
  if (!source) return 0;
  int64_t size = StreamBytesLeft(source);
  // Keeps size + 8 within INT32_MAX so the returned count cannot overflow.
  if (size < 0 || size > int64_t(INT32_MAX) - 8) {
    tvkRWclose(source);
    return 0;
  }
  // Full and stored sizes are written equal, which DecompressFile reads back as raw bytes.
  StreamWriteLE32(stream, uint32_t(size));
  StreamWriteLE32(stream, uint32_t(size));
  unsigned char chunk[4096];
  int got;
  while ((got = tvkRWread(source, chunk, 1, sizeof chunk)) > 0) tvkRWwrite(stream, chunk, 1, got);
  tvkRWclose(source);
  return int(size) + 8;
}

int PackedFile::StoreFile(const char* sourcePath, const char* destinationPath) {
  // The source is checked before the destination is opened with "wb", so a missing source leaves
  // the destination alone.
  tvkRWops* source = OpenFile(sourcePath, "rb");
  if (!source) return 0;
  tvkRWclose(source);
  tvkRWops* destination = OpenFile(destinationPath, "wb");
  if (!destination) return 0;
  int written = StoreFileToStream(sourcePath, destination);
  tvkRWclose(destination);
  return written;
}
