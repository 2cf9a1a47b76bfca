// Reading and writing saved-variables files (see SavedVariablesFile.h).
#include "game/SavedVariablesFile.h"

#include <algorithm>
#include <climits>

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
  // Remembers the flag as it stood so the destructor can put it back, also when
  // IndexSavedVariables returns early from inside its record loop.
  ScrambledStringsScope() : previous_(AreStringsScrambled()) { SetStringsScrambled(true); }
  ~ScrambledStringsScope() { SetStringsScrambled(previous_); }

 private:
  bool previous_;
};

// Little-endian: the bytes 01 02 03 04 give 0x04030201. Each byte is widened to 32 bits before its
// shift, so the top byte never shifts into a signed int.
uint32_t ReadLE32At(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The inverse of ReadLE32At: byte i takes bits 8i to 8i+7, so 0x04030201 goes out as 01 02 03 04.
void PutLE32At(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A null work callback never stops anything. Otherwise it gets the count of bytes just handled,
// and true from it ends the operation with kStopped.
bool StopAfter(SavedVariablesWork work, uint64_t bytes) { return work && work(bytes); }

// Head bytes of one record, its value length field included.
size_t HeadSize(const stVarInfo& record) {
  // The stored sizes of the name and the group, one byte and two 4-byte fields, then the 4-byte
  // value length. For example, stored sizes 6 and 3 give 6+1+4+4+3+4 = 22. This must agree with
  // what stVarInfo::Write puts out, or PutHead's fill check refuses the record.
  return size_t(GetStoredStringWriteSize(record.name)) + 1 + 4 + 4 + size_t(GetStoredStringWriteSize(record.group)) +
         4;
}

// The checksum of every byte from offset 8 to the end, read slice by slice.
SavedVariablesResult ChecksumOfFile(tvkRWops* file, int64_t size, uint32_t& crc, SavedVariablesWork work) {
  crc = 0;
  // The checksum covers offset 8 onward, so neither the version nor the checksum field itself is
  // part of what it covers.
  if (tvkRWseek(file, 8, SEEK_SET) != 8) return SavedVariablesResult::kRefused;
  // IndexSavedVariables has already checked size against the header size, so size - 8 is not
  // negative. The buffer is one slice at most, and smaller when the checked part is smaller.
  std::vector<unsigned char> slice(std::min(kSavedVariablesSlice, size_t(size - 8)));
  for (int64_t left = size - 8; left > 0;) {
    size_t part = std::min(slice.size(), size_t(left));
    if (tvkRWread(file, slice.data(), int(part), 1) != 1) return SavedVariablesResult::kRefused;
    crc = Crc32Update(crc, slice.data(), part);
    left -= int64_t(part);
    // The work callback is asked after each slice. A stop returns with crc covering only part of
    // the file.
    if (StopAfter(work, part)) return SavedVariablesResult::kStopped;
  }
  return SavedVariablesResult::kDone;
}

// One record head, its value length checked and its value skipped.
bool ReadHead(tvkRWops* file, int64_t size, SavedRecordHead& record, std::string& refusal) {
  // Saved files are always in the current string layout, whatever game
  // file was loaded.
  if (!record.head.Read(file, true)) {
    refusal = "a record head is cut short";
    return false;
  }
  uint32_t valueLength = 0;
  if (!StreamReadLE32(file, &valueLength)) {
    refusal = "a value length is cut short";
    return false;
  }
  // The length is stored twice, in the head's size and in this field. When they differ, the file
  // is refused rather than either one being trusted.
  if (valueLength != record.head.size) {
    refusal = "a value length differs from its record's size";
    return false;
  }
  // The value starts here and must fit in what is left of the file. At position 100 of a 120-byte
  // file, a length of 20 is accepted and 21 is refused.
  int position = tvkRWtell(file);
  if (position < 0 || int64_t(valueLength) > size - position ||
      tvkRWseek(file, position + int(valueLength), SEEK_SET) != position + int(valueLength)) {
    refusal = "a value is cut short";
    return false;
  }
  // Only the offset is kept. Values stay in the file, and ReadSavedValue reads them later.
  record.valueOffset = uint32_t(position);
  return true;
}

}  // namespace

// Gives the exact byte count WriteSavedVariables will write, or 0 when the table cannot be
// written: too many records, a record needing the old file when there is none, a nonempty value
// with no memory, or a total past INT32_MAX.
size_t SavedVariablesFileSize(VariableTable& table, bool haveOldFile, const OldFileValues& oldValues) {
  if (size_t(table.numItems) > kMaxSavedVariables) return 0;
  size_t total = kSavedVariablesHeaderSize;
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(table);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& record = it.Value();
    // A record named in oldValues takes its bytes from the old file, not from script memory.
    bool inOldFile = oldValues.Find(record.name) != nullptr;
    // Such a record needs the old file to be there; any other record needs its value in memory
    // unless its size is 0.
    if (inOldFile ? !haveOldFile : record.size && !record.Value()) return 0;
    total += HeadSize(record) + record.size;
    // Checked after each record, so offsets and lengths stay within the int that the streams take.
    if (total > size_t(INT32_MAX)) return 0;
  }
  return total;
}

namespace {

// Writes bytes to out and takes them into the checksum.
bool Put(tvkRWops* out, const unsigned char* bytes, size_t size, uint32_t& crc) {
  // An empty part writes nothing and leaves crc as it was.
  if (size == 0) return true;
  // Only bytes that reached out go into the checksum.
  if (tvkRWwrite(out, bytes, int(size), 1) != 1) return false;
  crc = Crc32Update(crc, bytes, size);
  return true;
}

SavedVariablesResult PutHead(const stVarInfo& record, tvkRWops* out, uint32_t& crc) {
  // The head is built in a buffer of the size HeadSize predicts, then written in one piece.
  std::vector<unsigned char> head(HeadSize(record));
  tvkRWops* stream = tvkRWFromMem(head.data(), int(head.size()));
  if (!stream) return SavedVariablesResult::kRefused;
  record.Write(stream);
  StreamWriteLE32(stream, record.size);
  // A head shorter than predicted means HeadSize and stVarInfo::Write disagree, which would throw
  // off every later offset, so it is refused.
  bool filled = tvkRWtell(stream) == int(head.size());
  tvkRWclose(stream);
  return filled && Put(out, head.data(), head.size(), crc) ? SavedVariablesResult::kDone
                                                           : SavedVariablesResult::kRefused;
}

// A value from script memory, slice by slice.
SavedVariablesResult PutValue(const unsigned char* value, uint32_t size, tvkRWops* out, uint32_t& crc,
                              SavedVariablesWork work) {
  // Written straight from script memory a slice at a time, with work asked after each slice.
  for (uint32_t done = 0; done < size;) {
    uint32_t part = uint32_t(std::min(size_t(size - done), kSavedVariablesSlice));
    if (!Put(out, value + done, part, crc)) return SavedVariablesResult::kRefused;
    done += part;
    if (StopAfter(work, part)) return SavedVariablesResult::kStopped;
  }
  return SavedVariablesResult::kDone;
}

// A value from the old file, through one slice buffer.
SavedVariablesResult CopyValue(tvkRWops* oldFile, uint32_t offset, uint32_t size, tvkRWops* out, uint32_t& crc,
                               std::vector<unsigned char>& slice, SavedVariablesWork work) {
  // An empty value needs no seek, so its offset is never used.
  if (size == 0) return SavedVariablesResult::kDone;
  if (tvkRWseek(oldFile, int(offset), SEEK_SET) != int(offset)) return SavedVariablesResult::kRefused;
  // One buffer serves every record of a write. It is allocated at the first nonempty copy.
  if (slice.empty()) slice.resize(kSavedVariablesSlice);
  for (uint32_t done = 0; done < size;) {
    uint32_t part = uint32_t(std::min(size_t(size - done), slice.size()));
    if (tvkRWread(oldFile, slice.data(), int(part), 1) != 1 || !Put(out, slice.data(), part, crc))
      return SavedVariablesResult::kRefused;
    done += part;
    if (StopAfter(work, part)) return SavedVariablesResult::kStopped;
  }
  return SavedVariablesResult::kDone;
}

}  // namespace

// Checks the whole file before trusting any of it: the size bounds, the version, the checksum over
// every byte past offset 8, then each record head in turn. On success, heads has one entry per
// record with its value's offset, and the values stay in the file.
SavedVariablesResult IndexSavedVariables(tvkRWops* file, int64_t size, std::vector<SavedRecordHead>& heads,
                                         std::string& refusal, SavedVariablesWork work) {
  heads.clear();
  if (size < int64_t(kSavedVariablesHeaderSize)) {
    refusal = "it is too short";
    return SavedVariablesResult::kRefused;
  }
  // Seeks and lengths on the stream are ints.
  if (size > int64_t(INT32_MAX)) {
    refusal = "it is too large";
    return SavedVariablesResult::kRefused;
  }
  unsigned char header[kSavedVariablesHeaderSize];
  if (tvkRWseek(file, 0, SEEK_SET) != 0 || tvkRWread(file, header, sizeof header, 1) != 1) {
    refusal = "it cannot be read";
    return SavedVariablesResult::kRefused;
  }
  uint32_t version = ReadLE32At(header);
  if (version != kSavedVariablesVersion) {
    refusal = "version " + std::to_string(version) + " is not " + std::to_string(kSavedVariablesVersion);
    return SavedVariablesResult::kRefused;
  }
  uint32_t crc = 0;
  // The checksum pass reads the whole file before any head is parsed. A stop by work returns
  // kStopped and leaves refusal untouched.
  SavedVariablesResult checked = ChecksumOfFile(file, size, crc, work);
  if (checked != SavedVariablesResult::kDone) {
    if (checked == SavedVariablesResult::kRefused) refusal = "it cannot be read";
    return checked;
  }
  if (ReadLE32At(header + 4) != crc) {
    refusal = "its checksum does not match";
    return SavedVariablesResult::kRefused;
  }
  // The record count is two bytes at offset 8, low first: bytes 2C 01 give 300.
  uint16_t count = uint16_t(header[8] | header[9] << 8);
  // The checksum pass left the stream at the end, so it goes back to the first record.
  if (tvkRWseek(file, int(kSavedVariablesHeaderSize), SEEK_SET) != int(kSavedVariablesHeaderSize)) {
    refusal = "it cannot be read";
    return SavedVariablesResult::kRefused;
  }
  ScrambledStringsScope scrambled;
  heads.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    heads.emplace_back();
    if (!ReadHead(file, size, heads.back(), refusal)) {
      // A partial index is never handed back; on refusal heads is empty.
      heads.clear();
      return SavedVariablesResult::kRefused;
    }
  }
  return SavedVariablesResult::kDone;
}

SavedVariablesResult ReadSavedValue(tvkRWops* file, uint32_t offset, unsigned char* target, uint32_t size,
                                    SavedVariablesWork work) {
  // Reads one value at an offset from IndexSavedVariables. Size 0 succeeds without touching the
  // file or target.
  if (size == 0) return SavedVariablesResult::kDone;
  if (!target || offset > uint32_t(INT32_MAX) || tvkRWseek(file, int(offset), SEEK_SET) != int(offset))
    return SavedVariablesResult::kRefused;
  for (uint32_t done = 0; done < size;) {
    uint32_t part = uint32_t(std::min(size_t(size - done), kSavedVariablesSlice));
    if (tvkRWread(file, target + done, int(part), 1) != 1) return SavedVariablesResult::kRefused;
    done += part;
    if (StopAfter(work, part)) return SavedVariablesResult::kStopped;
  }
  return SavedVariablesResult::kDone;
}

// Writes the header, then each record's head and value in the table's iteration order, then
// patches in the checksum. out must allow a seek back to offset 4.
SavedVariablesResult WriteSavedVariables(VariableTable& table, tvkRWops* oldFile, const OldFileValues& oldValues,
                                         tvkRWops* out, SavedVariablesWork work) {
  // The size plan also serves as the check, so nothing is written for a table it refuses.
  if (SavedVariablesFileSize(table, oldFile != nullptr, oldValues) == 0) return SavedVariablesResult::kRefused;
  unsigned char header[kSavedVariablesHeaderSize];
  PutLE32At(header, kSavedVariablesVersion);
  // A placeholder; the real checksum is written at the end.
  PutLE32At(header + 4, 0);
  // Two bytes, low first. The plan has already capped numItems at kMaxSavedVariables.
  header[8] = uint8_t(table.numItems);
  header[9] = uint8_t(table.numItems >> 8);
  if (tvkRWwrite(out, header, sizeof header, 1) != 1) return SavedVariablesResult::kRefused;
  // The running checksum starts with the count bytes, the first bytes ChecksumOfFile reads at
  // offset 8.
  uint32_t crc = Crc32Update(0, header + 8, 2);
  std::vector<unsigned char> slice;
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(table);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& record = it.Value();
    SavedVariablesResult result = PutHead(record, out, crc);
    // A stop or refusal here leaves out partly written, with its checksum field still zero.
    if (result != SavedVariablesResult::kDone) return result;
    const uint32_t* oldOffset = oldValues.Find(record.name);
    result = oldOffset ? CopyValue(oldFile, *oldOffset, record.size, out, crc, slice, work)
                       : PutValue(record.Value(), record.size, out, crc, work);
    if (result != SavedVariablesResult::kDone) return result;
  }
  // The checksum goes in last, once everything it covers is out.
  unsigned char crcField[4];
  PutLE32At(crcField, crc);
  if (tvkRWseek(out, 4, SEEK_SET) != 4 || tvkRWwrite(out, crcField, 4, 1) != 1) return SavedVariablesResult::kRefused;
  return SavedVariablesResult::kDone;
}

// Turns a whole file held in memory into full records, each value read into its own block. It is
// all or nothing: on failure records is empty and refusal says why.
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
  tvkRWops* stream = tvkRWFromConstMem(bytes, int(size));
  if (!stream) {
    refusal = "no memory to read it";
    return false;
  }
  std::vector<SavedRecordHead> heads;
  // work is null, so the index cannot stop; it either completes or refuses.
  bool complete = IndexSavedVariables(stream, int64_t(size), heads, refusal, nullptr) == SavedVariablesResult::kDone;
  records.reserve(heads.size());
  for (size_t i = 0; i < heads.size() && complete; ++i) {
    records.push_back(heads[i].head);
    // ReadData makes the record's own block (the head holds no value).
    complete = tvkRWseek(stream, int(heads[i].valueOffset), SEEK_SET) == int(heads[i].valueOffset) &&
               records.back().ReadData(stream);
    // Only reached after a successful index, because a failed index leaves heads empty and keeps
    // its own refusal.
    if (!complete) refusal = "a value is cut short";
  }
  tvkRWclose(stream);
  if (!complete) records.clear();
  return complete;
}

// Builds a whole file image from the table alone, with no old file, so every nonempty value must
// be in memory.
bool BuildSavedVariables(VariableTable& table, std::vector<unsigned char>& image) {
  image.clear();
  OldFileValues none;
  // An empty table still gives the header size, so 0 here means refusal, not emptiness.
  size_t total = SavedVariablesFileSize(table, false, none);
  if (total == 0) return false;
  // Sized exactly beforehand: a growing stream would reallocate per field.
  image.assign(total, 0);
  tvkRWops* stream = tvkRWFromMem(image.data(), int(total));
  if (!stream) return false;
  // Every field is written whole or the write is refused, so a completed
  // write filled the image the plan sized.
  bool written = WriteSavedVariables(table, nullptr, none, stream, nullptr) == SavedVariablesResult::kDone;
  tvkRWclose(stream);
  // On failure the image is emptied, not left half filled.
  if (!written) image.clear();
  return written;
}
