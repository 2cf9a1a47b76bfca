// Little-endian reads and writes over player streams, used by every loader.
// A short read never leaves an undefined value: the destination keeps its
// value (bool forms) or the result is 0.
//
// Loaders read most records out of memory streams (expanded blocks, packed
// files), one 16- or 32-bit field at a time, so the readers are inline and
// take the bytes straight from a memory stream's buffer when they are all
// there; every other case (other kinds of stream, short reads, a memory
// stream acting as the container) goes through the stream's read operation
// and behaves exactly the same way.
#ifndef TVK_FOUNDATION_STREAMREAD_H
#define TVK_FOUNDATION_STREAMREAD_H

#include <cstdint>
#include <cstring>

#include "foundation/StreamState.h"
#include "foundation/tvkRWops.h"

namespace stream_read_detail {

// Takes `bytes` bytes (> 0) from a memory stream's cursor and returns where
// they start, with the cursor and both cached positions past them, as the
// memory read would leave them; null (nothing moved) when the stream is of
// another kind, holds fewer bytes, or needs the stream layer's bookkeeping.
// The stream mutex is not needed here: a memory stream is used by one
// thread, and the one shared stream, the container, is excluded; its cached
// positions differ only when an embedded file moved it.
inline const unsigned char* TakeMemoryBytes(tvkRWops* stream, int64_t bytes) {
  if (!IsMemoryStream(stream) || stream == StreamState().container ||
      stream->actualPosition != stream->expectedPosition) {
    return nullptr;
  }
  unsigned char* here = stream->kind.mem.here;
  if (stream->kind.mem.stop - here < bytes) return nullptr;
  stream->kind.mem.here = here + bytes;
  int64_t position = stream->kind.mem.here - stream->kind.mem.base;
  stream->actualPosition = position;
  stream->expectedPosition = position;
  return here;
}

// The general path: through the stream's read operation.
bool ReadThroughStream(tvkRWops* stream, void* buffer, int size, int count);
bool ReadLE16ThroughStream(tvkRWops* stream, uint16_t* value);
bool ReadLE32ThroughStream(tvkRWops* stream, uint32_t* value);

}  // namespace stream_read_detail

// True only when exactly count items of size bytes were read.
inline bool StreamReadExact(tvkRWops* stream, void* buffer, int size, int count) {
  if (!stream || !buffer || size <= 0 || count <= 0) return false;
  size_t bytes = size_t(size) * size_t(count);
  if (const unsigned char* source = stream_read_detail::TakeMemoryBytes(stream, int64_t(bytes))) {
    memcpy(buffer, source, bytes);
    return true;
  }
  return stream_read_detail::ReadThroughStream(stream, buffer, size, count);
}

inline bool StreamReadLE16(tvkRWops* stream, uint16_t* value) {
  if (stream) {
    if (const unsigned char* bytes = stream_read_detail::TakeMemoryBytes(stream, 2)) {
      *value = uint16_t(bytes[0] | bytes[1] << 8);
      return true;
    }
  }
  return stream_read_detail::ReadLE16ThroughStream(stream, value);
}

inline bool StreamReadLE32(tvkRWops* stream, uint32_t* value) {
  if (stream) {
    if (const unsigned char* bytes = stream_read_detail::TakeMemoryBytes(stream, 4)) {
      *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
      return true;
    }
  }
  return stream_read_detail::ReadLE32ThroughStream(stream, value);
}

// The value read, or 0 after a short read.
inline uint16_t StreamReadLE16(tvkRWops* stream) {
  uint16_t value = 0;
  StreamReadLE16(stream, &value);
  return value;
}
inline uint32_t StreamReadLE32(tvkRWops* stream) {
  uint32_t value = 0;
  StreamReadLE32(stream, &value);
  return value;
}

bool StreamWriteLE16(tvkRWops* stream, uint16_t value);
bool StreamWriteLE32(tvkRWops* stream, uint32_t value);

// Bytes between the current position and the end of the stream, -1 when the
// stream cannot tell. Bounds every size read off a file before allocating.
int64_t StreamBytesLeft(tvkRWops* stream);

#endif
