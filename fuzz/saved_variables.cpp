// Fuzz target: saved-variables files. Input: byte 0 holds flags (bit 0: set
// the checksum field right, so that the record reader sees the bytes;
// bit 1: the scrambled-strings setting beforehand), the rest is the file.
// A file that is accepted must come back the same when written again, and
// the scrambled-strings setting must be as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "fuzz/FuzzInput.h"
#include "game/SavedVariablesFile.h"
#include "tests/fixture/SavedVariablesWriter.h"

namespace {

// Whether a text read from a file is written back in a form that reads as
// the same string. Two texts change on their first reading: one whose last
// stored character is a zero loses it (older files count a terminator), and
// one stored as a lone zero reads as an empty text that holds a buffer,
// which is written with count 0 and so reads back as the empty text without
// one (a different string).
bool KeepsItsForm(const tvkString& text) {
  if (text.length == 0) return !text.charBuf && !text.wideBuf;
  return text.GetCharAt(text.length - 1) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t flags = data[0];
  std::vector<unsigned char> file(data + 1, data + size);
  if ((flags & 1) && file.size() >= 8) {
    uint32_t crc = fixture::ReferenceCrc32(file.data() + 8, file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(crc >> (8 * i));
  }
  bool scrambled = (flags & 2) != 0;
  SetStringsScrambled(scrambled);
  std::vector<stVarInfo> records;
  std::string refusal;
  bool accepted = ParseSavedVariables(file.data(), file.size(), records, refusal);
  fuzz::check(AreStringsScrambled() == scrambled);
  if (!accepted) {
    fuzz::check(records.empty() && !refusal.empty());
    return 0;
  }
  // Names may repeat in a file; the table keeps the last of each, so the
  // round trip is checked on files of distinct names, and of names and
  // groups that keep their form.
  VariableTable table;
  for (const stVarInfo& record : records) {
    if (!KeepsItsForm(record.name) || !KeepsItsForm(record.group)) return 0;
    table.Add(record.name, record);
  }
  if (size_t(table.numItems) != records.size()) return 0;
  std::vector<unsigned char> image;
  fuzz::check(BuildSavedVariables(table, image));
  std::vector<stVarInfo> again;
  fuzz::check(ParseSavedVariables(image.data(), image.size(), again, refusal));
  fuzz::check(again.size() == records.size());
  for (const stVarInfo& record : again) {
    const stVarInfo* original = table.Find(record.name);
    fuzz::check(original && *original == record && original->group == record.group);
    fuzz::check(record.size == 0 || memcmp(original->Value(), record.Value(), record.size) == 0);
  }
  return 0;
}
