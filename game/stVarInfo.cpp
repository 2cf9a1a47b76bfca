// The game-variable record (see stVarInfo.h).
#include "game/stVarInfo.h"

#include <cstdint>
#include <cstring>

#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"

stVarInfo::stVarInfo(const tvkString& name, uint8_t type, int32_t count, const tvkString& group,
                     script_addr_t data, uint32_t size)
    : name(name), type(type), count(count), group(group), data(data), size(size) {}

// The members start from their defaults (no value, not owning), so the assignment shares a
// borrowed address but gives the copy of an owning record a buffer of its own.
stVarInfo::stVarInfo(const stVarInfo& other) { *this = other; }

stVarInfo::~stVarInfo() { FreeOwnedData(); }

// Only an owned block is released and cleared; a borrowed address stays in data.
void stVarInfo::FreeOwnedData() {
  if (ownsData && data) script_release_host_variable(data);
  if (ownsData) data = 0;
  ownsData = 0;
}

bool stVarInfo::MakeOwnedData(uint32_t bytes) {
  FreeOwnedData();
  // Cleared even when the address was borrowed, so after a failure the record has no value at all.
  data = 0;
  if (bytes == 0) return false;
  script_addr_t address = 0;
  if (!script_bind_host_variable(bytes, &address)) return false;
  data = address;
  ownsData = 1;
  return true;
}

unsigned char* stVarInfo::Value() const {
  if (!data || !size) return nullptr;
  return static_cast<unsigned char*>(script_translate(data, size));
}

stVarInfo& stVarInfo::operator=(const stVarInfo& other) {
  if (this == &other) return *this;
  name = other.name;
  type = other.type;
  count = other.count;
  group = other.group;
  if (!ownsData && !other.ownsData) {
    data = other.data;
    size = other.size;
    return *this;
  }
  // A value is copied. Storage this record does not own is written only
  // when it has exactly the new size: a bigger value would run over
  // whatever lies after it, so the record then gets a buffer of its own.
  bool keepStorage = data && size == other.size && (ownsData || Value());
  if (!keepStorage) MakeOwnedData(other.size);
  size = other.size;
  unsigned char* target = Value();
  unsigned char* source = other.Value();
  // memmove because target and source may be the same block. A source without a value leaves
  // zeroes, and when no buffer could be made nothing is written.
  if (target && source) memmove(target, source, size);
  else if (target) memset(target, 0, size);
  return *this;
}

bool stVarInfo::operator==(const stVarInfo& other) const {
  return name == other.name && type == other.type && count == other.count && size == other.size;
}

void stVarInfo::Write(tvkRWops* stream) const {
  WriteStoredString(name, stream);
  tvkRWwrite(stream, &type, 1, 1);
  StreamWriteLE32(stream, uint32_t(count));
  StreamWriteLE32(stream, size);
  WriteStoredString(group, stream);
}

bool stVarInfo::Read(tvkRWops* stream, bool forceCurrentLayout) {
  uint32_t countWord = 0;
  uint32_t sizeWord = 0;
  if (!ReadStoredString(name, stream, forceCurrentLayout)) return false;
  if (!StreamReadExact(stream, &type, 1, 1)) return false;
  if (!StreamReadLE32(stream, &countWord) || !StreamReadLE32(stream, &sizeWord)) return false;
  if (!ReadStoredString(group, stream, forceCurrentLayout)) return false;
  // The count travels as a raw 32-bit word: -1 is written as 0xFFFFFFFF and comes back as -1.
  count = int32_t(countWord);
  // The value that belonged to the old head is not this record's any more.
  FreeOwnedData();
  data = 0;
  // Only the size comes from the file; ReadData makes the storage and fills it.
  size = sizeWord;
  return true;
}

void stVarInfo::WriteData(tvkRWops* stream) const {
  unsigned char* value = Value();
  if (value) tvkRWwrite(stream, value, 1, int(size));
}

bool stVarInfo::ReadData(tvkRWops* stream) {
  if (size == 0) return true;
  int64_t left = StreamBytesLeft(stream);
  // A negative answer means the stream's length is unknown, and the check is skipped; 1000 bytes
  // with only 10 left are refused here.
  if (left >= 0 && int64_t(size) > left) return false;
  if (size > uint32_t(INT32_MAX)) return false;
  // Existing storage, owned or borrowed, is filled in place; only a record without any gets a new
  // block.
  if (!data && !MakeOwnedData(size)) return false;
  unsigned char* value = Value();
  return value && StreamReadExact(stream, value, int(size), 1);
}
