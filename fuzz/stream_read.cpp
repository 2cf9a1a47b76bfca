// Fuzz target: the little-endian readers over memory streams, against the
// same reads made through the stream's read operation. Input: byte 0 is the
// number n of operations (mod 32), the next n bytes are the operations, the
// rest is the stream's data. Each operation's low 2 bits pick LE16, LE32,
// an exact read (item size and count from the other bits) or a seek. Any
// difference in result, value or position aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"

namespace {

void Check(bool same) {
  if (!same) abort();
}

// The reads as they were before the inline readers: through the read
// operation only.
bool ReferenceExact(tvkRWops* stream, void* buffer, int size, int count) {
  return stream_read_detail::ReadThroughStream(stream, buffer, size, count);
}

void RunOperation(uint8_t operation, tvkRWops* fast, tvkRWops* reference) {
  switch (operation & 3) {
    case 0: {
      uint16_t a = 0x1111, b = 0x1111;
      Check(StreamReadLE16(fast, &a) == stream_read_detail::ReadLE16ThroughStream(reference, &b));
      Check(a == b);
      break;
    }
    case 1: {
      uint32_t a = 0x22222222, b = 0x22222222;
      Check(StreamReadLE32(fast, &a) == stream_read_detail::ReadLE32ThroughStream(reference, &b));
      Check(a == b);
      break;
    }
    case 2: {
      int size = ((operation >> 2) & 7) + 1;
      int count = (operation >> 5) + 1;
      unsigned char a[64], b[64];
      memset(a, 0x33, sizeof a);
      memset(b, 0x33, sizeof b);
      Check(StreamReadExact(fast, a, size, count) == ReferenceExact(reference, b, size, count));
      Check(memcmp(a, b, sizeof a) == 0);
      break;
    }
    default: {
      int offset = (operation >> 2) - 16;
      int whence = offset < 0 ? SEEK_END : SEEK_SET;
      Check(tvkRWseek(fast, offset, whence) == tvkRWseek(reference, offset, whence));
      break;
    }
  }
  Check(tvkRWtell(fast) == tvkRWtell(reference));
  Check(fast->actualPosition == reference->actualPosition);
  Check(fast->expectedPosition == reference->expectedPosition);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t operations = data[0] % 32;
  if (size < 1 + operations) return 0;
  const uint8_t* program = data + 1;
  // The data lives in its own allocation, so that reading past it is seen.
  size_t dataSize = size - 1 - operations;
  unsigned char* bytes = static_cast<unsigned char*>(malloc(dataSize ? dataSize : 1));
  if (!bytes) return 0;
  if (dataSize) memcpy(bytes, program + operations, dataSize);
  tvkRWops* fast = tvkRWFromConstMem(bytes, int(dataSize));
  tvkRWops* reference = tvkRWFromConstMem(bytes, int(dataSize));
  if (fast && reference) {
    for (size_t i = 0; i < operations; ++i) RunOperation(program[i], fast, reference);
  }
  if (fast) tvkRWclose(fast);
  if (reference) tvkRWclose(reference);
  free(bytes);
  return 0;
}
