// KrBinaryDataResource: byte records and whole files.
#include "sprite/KrBinaryDataResource.h"

#include "foundation/Compression.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrRecordString.h"

KrBinaryDataResource::KrBinaryDataResource(const tvkString& resourceName) : data(0), size(0) {
  SetNameAndId(resourceName, 0);
}

KrBinaryDataResource::~KrBinaryDataResource() { MemFree(data); }

// Reads the name, id and count in that order, returning null on any short read. A resource whose
// bytes cannot be read is deleted, so the caller gets either a loaded resource or null.
KrResource* KrBinaryDataResource::ReadRecord(uint32_t, tvkRWops* stream) {
  tvkString recordName;
  uint32_t recordId = 0;
  uint32_t count = 0;
  if (!ReadRecordString(stream, recordName)) return 0;
  if (!StreamReadLE32(stream, &recordId) || !StreamReadLE32(stream, &count)) return 0;
  KrBinaryDataResource* resource = new KrBinaryDataResource();
  resource->SetNameAndId(recordName, recordId);
  if (!resource->ReadBytes(stream, count)) {
    delete resource;
    return 0;
  }
  return resource;
}

bool KrBinaryDataResource::ReadBytes(tvkRWops* stream, uint32_t count) {
  int64_t left = StreamBytesLeft(stream);
  // Bounded by the bytes the stream holds (or, when it cannot tell, by the
  // largest block the game data has) before anything is allocated.
  if (left >= 0 && int64_t(count) > left) return false;
  if (left < 0 && count > Compression::MaxExpandedSize()) return false;
  // StreamReadExact takes an int, so counts above 0x7fffffff are refused.
  if (count > 0x7fffffffu) return false;
  unsigned char* bytes = static_cast<unsigned char*>(MemAlloc(count ? count : 1));
  if (!bytes) return false;
  if (count && !StreamReadExact(stream, bytes, int(count), 1)) {
    MemFree(bytes);
    return false;
  }
  // The old block is replaced only after the new one is read in full; on failure the resource
  // keeps what it had.
  MemFree(data);
  data = bytes;
  size = count;
  return true;
}

bool KrBinaryDataResource::LoadFile(const char* path) {
  if (data || !path) return false;
  tvkRWops* stream = tvkRWFromFile(path, "rb");
  if (!stream) return false;
  // The file's length comes from seeking to its end, and the position is rewound so ReadBytes
  // starts at the first byte. A 0-byte file loads as an empty block.
  int end = tvkRWseek(stream, 0, SEEK_END);
  bool loaded = end >= 0 && tvkRWseek(stream, 0, SEEK_SET) == 0 &&
                ReadBytes(stream, uint32_t(end));
  tvkRWclose(stream);
  return loaded;
}
