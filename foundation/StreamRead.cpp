// Little-endian stream helpers (see StreamRead.h).
#include "foundation/StreamRead.h"

#include <cstdio>

#include "foundation/tvkRWops.h"

namespace stream_read_detail {

// Refuses a null stream or buffer and non-positive sizes or counts before calling the stream's
// read operation. It is true only when every one of the count items arrived.
bool ReadThroughStream(tvkRWops* stream, void* buffer, int size, int count) {
  if (!stream || !buffer || size <= 0 || count <= 0) return false;
  return tvkRWread(stream, buffer, size, count) == count;
}

// The bytes are read into a local array first, so *value is written only after both bytes came in;
// a short read leaves it unchanged. For example, bytes 0x34 then 0x12 give 0x1234.
bool ReadLE16ThroughStream(tvkRWops* stream, uint16_t* value) {
  unsigned char bytes[2];
  if (!ReadThroughStream(stream, bytes, 2, 1)) return false;
  *value = uint16_t(bytes[0] | bytes[1] << 8);
  return true;
}

// Same approach as the 16-bit reader: *value changes only after a full four-byte read, lowest byte
// first.
bool ReadLE32ThroughStream(tvkRWops* stream, uint32_t* value) {
  unsigned char bytes[4];
  if (!ReadThroughStream(stream, bytes, 4, 1)) return false;
  *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  return true;
}

}  // namespace stream_read_detail

// Writes the low byte first (0x1234 becomes 0x34, 0x12). It fails on a null stream or when the
// write does not report exactly one item.
bool StreamWriteLE16(tvkRWops* stream, uint16_t value) {
  unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  return stream && tvkRWwrite(stream, bytes, 2, 1) == 1;
}

bool StreamWriteLE32(tvkRWops* stream, uint32_t value) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16),
                            static_cast<unsigned char>(value >> 24)};
  return stream && tvkRWwrite(stream, bytes, 4, 1) == 1;
}

// Measures the remaining bytes by seeking to the end and back again. It gives -1 when the position
// cannot be restored or the end lies before it. For example, position 10 with end 25 gives 15.
int64_t StreamBytesLeft(tvkRWops* stream) {
  if (!stream) return -1;
  int position = tvkRWseek(stream, 0, SEEK_CUR);
  if (position < 0) return -1;
  int end = tvkRWseek(stream, 0, SEEK_END);
  if (tvkRWseek(stream, position, SEEK_SET) != position || end < position) return -1;
  return int64_t(end) - position;
}
