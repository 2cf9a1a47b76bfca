// Fuzz target: the embedded-file table and the embedded streams it opens.
// Input: byte 0 picks the name form and the files base, the rest is both the
// table (read from its start) and the container the entries point into.
// Every embedded file opened reads exactly the container's bytes of its
// entry (cut at the container's end), even with the container's own reads
// interleaved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"

namespace {

// The bytes the entry names: [filesBase + offset, filesBase + offset + size)
// of the container, cut at its end.
std::vector<uint8_t> SliceOf(const stEmbeddedFile* entry, const uint8_t* container, size_t size,
                             uint32_t filesBase) {
  const uint64_t start = uint64_t(filesBase) + entry->offset;
  uint64_t end = start + entry->size;
  if (end > size) end = size;
  if (start >= end) return {};
  return std::vector<uint8_t>(container + start, container + end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 1) return 0;
  SetStreamStringPrefixed((data[0] & 1) != 0);
  SetGameFileVersion((data[0] & 2) ? 30 : 20);
  SetStringsScrambled((data[0] & 4) != 0);
  uint32_t filesBase = data[0] >> 3;

  tvkRWops* container = tvkRWFromConstMem(data + 1, int(size - 1));
  if (!container) return 0;
  stEmbeddedFile* list = nullptr;
  if (!ReadEmbeddedFileTable(container, &list)) {
    tvkRWclose(container);
    return 0;
  }
  RegisterEmbeddedFiles(container, filesBase, list);
  int opened = 0;
  for (const stEmbeddedFile* entry = list; entry && opened < 16; entry = entry->next, ++opened) {
    // Straight to the table: a fuzzed name must never reach the disk.
    tvkRWops* file = OpenEmbeddedFile(entry->name, "rb");
    if (!file) continue;
    std::vector<uint8_t> read;
    uint8_t chunk[7];
    int got;
    while ((got = tvkRWread(file, chunk, 1, sizeof chunk)) > 0) {
      read.insert(read.end(), chunk, chunk + got);
      tvkRWread(container, chunk, 1, 2);  // the container's own reads interleave
    }
    // A name is found at its first entry (separators match either way).
    const stEmbeddedFile* found = list;
    while (PathCompare(found->name, entry->name) != 0) found = found->next;
    fuzz::check(read == SliceOf(found, data + 1, size - 1, filesBase));
    // So is its spelling with every separator turned the other way.
    std::string turned = entry->name;
    for (char& c : turned) c = c == '/' ? '\\' : c == '\\' ? '/' : c;
    fuzz::check(IsEmbeddedFileName(turned.c_str()));
    tvkRWseek(file, 0, SEEK_SET);
    uint8_t buffer[64];
    int rounds = 0;
    while (tvkRWread(file, buffer, 3, 21) > 0 && ++rounds < 64) {
      tvkRWread(container, buffer, 1, 5);  // the container's own reads interleave
    }
    tvkRWseek(file, -7, SEEK_END);
    tvkRWseek(file, 1 << 30, SEEK_CUR);
    tvkRWread(file, buffer, 1, sizeof buffer);
    tvkRWclose(file);
  }
  FreeEmbeddedFiles();
  tvkRWclose(container);
  RegisterEmbeddedFiles(nullptr, 0, nullptr);
  return 0;
}
