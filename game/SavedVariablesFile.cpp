// Reading and writing saved-variables file images (see SavedVariablesFile.h).
#include "game/SavedVariablesFile.h"

#include "foundation/Crc32.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"

namespace {

// The file's strings are always scrambled: reading them sets the
// process-wide flag, and puts it back for the game's own later reads.
class ScrambledStringsScope {
 public:
  ScrambledStringsScope() : previous_(AreStringsScrambled()) { SetStringsScrambled(true); }
  ~ScrambledStringsScope() { SetStringsScrambled(previous_); }

 private:
  bool previous_;
};

uint32_t ReadLE32At(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutLE32At(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t ChecksumOf(const unsigned char* bytes, size_t size) {
  BuildCrc32Table();
  return Crc32Update(0, bytes + 8, size - 8);
}

bool ReadRecord(tvkRWops* stream, stVarInfo& record, std::string& refusal) {
  // Saved files are always in the current string layout, whatever game
  // file was loaded.
  if (!record.Read(stream, true)) {
    refusal = "a record head is cut short";
    return false;
  }
  uint32_t valueLength = 0;
  if (!StreamReadLE32(stream, &valueLength)) {
    refusal = "a value length is cut short";
    return false;
  }
  if (valueLength != record.size) {
    refusal = "a value length differs from its record's size";
    return false;
  }
  if (!record.ReadData(stream)) {
    refusal = "a value is cut short";
    return false;
  }
  return true;
}

// Head and value bytes of one record.
size_t RecordSize(const stVarInfo& record) {
  return size_t(GetStoredStringWriteSize(record.name)) + 1 + 4 + 4 + size_t(GetStoredStringWriteSize(record.group)) +
         4 + record.size;
}

}  // namespace

bool ParseSavedVariables(const unsigned char* bytes, size_t size, std::vector<stVarInfo>& records,
                         std::string& refusal) {
  records.clear();
  if (!bytes || size < kSavedVariablesHeaderSize) {
    refusal = "it is too short";
    return false;
  }
  if (size > size_t(INT32_MAX)) {
    refusal = "it is too large";
    return false;
  }
  uint32_t version = ReadLE32At(bytes);
  if (version != kSavedVariablesVersion) {
    refusal = "version " + std::to_string(version) + " is not " + std::to_string(kSavedVariablesVersion);
    return false;
  }
  if (ReadLE32At(bytes + 4) != ChecksumOf(bytes, size)) {
    refusal = "its checksum does not match";
    return false;
  }
  uint16_t count = uint16_t(bytes[8] | bytes[9] << 8);
  ScrambledStringsScope scrambled;
  tvkRWops* stream = tvkRWFromConstMem(bytes + kSavedVariablesHeaderSize, int(size - kSavedVariablesHeaderSize));
  if (!stream) {
    refusal = "no memory to read it";
    return false;
  }
  records.reserve(count);
  bool complete = true;
  for (uint16_t i = 0; i < count && complete; ++i) {
    records.emplace_back();
    complete = ReadRecord(stream, records.back(), refusal);
  }
  tvkRWclose(stream);
  if (!complete) records.clear();
  return complete;
}

bool BuildSavedVariables(VariableTable& table, std::vector<unsigned char>& image) {
  image.clear();
  if (size_t(table.numItems) > kMaxSavedVariables) return false;
  size_t total = kSavedVariablesHeaderSize;
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(table);
  for (it.Begin(); !it.Done(); it.Next()) {
    if (it.Value().size && !it.Value().Value()) return false;
    total += RecordSize(it.Value());
  }
  if (total > size_t(INT32_MAX)) return false;
  // Sized exactly beforehand: a growing stream would reallocate per field.
  image.assign(total, 0);
  tvkRWops* stream = tvkRWFromMem(image.data(), int(total));
  if (!stream) return false;
  StreamWriteLE32(stream, kSavedVariablesVersion);
  StreamWriteLE32(stream, 0);
  StreamWriteLE16(stream, uint16_t(table.numItems));
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& record = it.Value();
    record.Write(stream);
    StreamWriteLE32(stream, record.size);
    record.WriteData(stream);
  }
  bool filled = tvkRWtell(stream) == int(total);
  tvkRWclose(stream);
  if (!filled) return false;
  PutLE32At(image.data() + 4, ChecksumOf(image.data(), image.size()));
  return true;
}
