// Stream strings (see StreamString.h).
#include "foundation/StreamString.h"

#include <climits>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

int ReadStreamByte(tvkRWops* stream) {
  unsigned char byte = 0;
  if (!stream || tvkRWread(stream, &byte, 1, 1) != 1) return -1;
  return byte;
}

void WriteStreamByte(tvkRWops* stream, unsigned char byte) {
  if (stream) tvkRWwrite(stream, &byte, 1, 1);
}

namespace {

// Bytes of a zero-terminated string as they arrive. The buffer doubles when
// full, so a long (possibly damaged) record costs linear time, not one copy
// of the whole text per few hundred bytes.
class GrowingText {
 public:
  ~GrowingText() { MemFree(bytes_); }
  void Add(char byte) {
    if (used_ == capacity_ && !Grow()) return;  // short of memory: the rest is dropped
    bytes_[used_++] = byte;
  }
  const char* Bytes() const { return bytes_; }
  int Size() const { return used_; }

 private:
  bool Grow() {
    if (capacity_ > INT_MAX / 2) return false;
    int capacity = capacity_ ? capacity_ * 2 : 256;
    char* bytes = static_cast<char*>(MemRealloc(bytes_, static_cast<size_t>(capacity)));
    if (!bytes) return false;
    bytes_ = bytes;
    capacity_ = capacity;
    return true;
  }

  char* bytes_ = nullptr;
  int used_ = 0;
  int capacity_ = 0;
};

}  // namespace

bool ReadStreamString(tvkRWops* stream, tvkString& text) {
  if (IsStreamStringPrefixed()) return ReadStoredString(text, stream, false);
  text.Clear();
  GrowingText collected;
  int byte;
  while ((byte = ReadStreamByte(stream)) > 0) collected.Add(static_cast<char>(byte));
  // Bounded by the count: the collected bytes carry no terminator.
  if (collected.Size()) text.Append(collected.Bytes(), collected.Size());
  return byte == 0;
}

void WriteStreamString(tvkRWops* stream, const tvkString& text, bool prefixed) {
  if (!stream) return;
  if (prefixed) {
    WriteStoredString(text, stream);
    return;
  }
  tvkString narrow(text);
  const char* bytes = narrow.GetCharBuf();
  if (narrow.length > 0) tvkRWwrite(stream, bytes, 1, narrow.length);
  WriteStreamByte(stream, 0);
}
