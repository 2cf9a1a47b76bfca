// Files embedded in the game-data container, opened by name through
// tvkRWFromFile once their table is registered. Embedded streams share the
// container's one open file; each keeps its own position and the file is
// moved only when another stream moved it.
#ifndef TVK_FOUNDATION_EMBEDDEDFILES_H
#define TVK_FOUNDATION_EMBEDDEDFILES_H

#include <cstdint>

class LoadStop;
struct tvkRWops;

// One entry of the embedded-file table.
struct stEmbeddedFile {
  uint32_t offset;  // relative to the container's files base
  uint32_t size;
  char* name;       // a copy, in the entry's own block
  stEmbeddedFile* next;
};

// A new entry (MemAlloc) holding a copy of name in the same block (freeing
// the entry frees the name); null when memory is short.
stEmbeddedFile* NewEmbeddedFile(const char* name, uint32_t offset, uint32_t size);
// Frees a list that was never registered.
void FreeEmbeddedFileList(stEmbeddedFile* head);

// Replaces the registered list (the old one is freed) and makes container the
// shared stream; measures the container's size. The list belongs to the
// stream layer from then on. Its index is built here; a stop (may be null)
// that says stop while it is built leaves the list to be walked on each
// look-up (the player is about to quit).
void RegisterEmbeddedFiles(tvkRWops* container, uint32_t filesBase, stEmbeddedFile* list,
                           LoadStop* stop = nullptr);
// Frees every registered entry; the list becomes empty.
void FreeEmbeddedFiles();
// An embedded-file stream for the first entry (in table order) whose name
// matches (PathCompare), found through an index built at registration,
// or null: null name, nothing registered, a mode not beginning with "rb", no
// such entry, or the container already closed (the caller then tries the disk).
tvkRWops* OpenEmbeddedFile(const char* name, const char* mode);
// True when a registered entry answers for the name (as OpenEmbeddedFile
// would find it).
bool IsEmbeddedFileName(const char* name);
// Test hook: names compared by the look-ups of the two functions above
// since the process started (the index makes it one or so per look-up,
// whatever the number of embedded files).
uint64_t EmbeddedNameComparisons();
// Character by character until both end; '/' and '\' are equal to each other,
// every other character only to itself. Difference of the first differing
// pair, 0 when equal.
int PathCompare(const char* a, const char* b);

#endif
