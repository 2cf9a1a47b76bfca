// Strings inside resource records (see KrRecordString.h).
#include "sprite/KrRecordString.h"

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

// Reads the string in the form in force; otherwise collects bytes up to a zero byte, doubling the
// buffer as it fills.
bool ReadRecordString(tvkRWops* stream, tvkString& text) {
  if (IsStreamStringPrefixed()) return ReadStreamString(stream, text);
  text.Clear();
  int capacity = 256;
  int used = 0;
  char* buffer = static_cast<char*>(MemAlloc(size_t(capacity)));
  if (!buffer) return false;
  int byte;
  while ((byte = ReadStreamByte(stream)) > 0) {
    // Grows while one slot is still free for the terminator: at capacity 256, the 255th byte
    // doubles it to 512.
    if (used + 1 == capacity) {
      // Growth stops past 2^29 bytes, so the result is false with the text cut there.
      if (capacity > (1 << 29)) break;
      char* grown = static_cast<char*>(MemRealloc(buffer, size_t(capacity) * 2));
      if (!grown) break;
      buffer = grown;
      capacity *= 2;
    }
    buffer[used++] = static_cast<char>(byte);
  }
  buffer[used] = 0;
  if (used) text = tvkString(buffer, used);
  MemFree(buffer);
  // Only a read zero byte counts as success; ending early keeps the partial text but answers
  // false.
  return byte == 0;
}
