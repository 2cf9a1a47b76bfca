// Fuzz target: the embedded-file table and the embedded streams it opens.
// Input: byte 0 picks the name form and the files base, the rest is both the
// table (read from its start) and the container the entries point into.
#include <cstddef>
#include <cstdint>

#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
