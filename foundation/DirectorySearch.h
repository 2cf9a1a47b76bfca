// Lists the directory entries that match a wildcard pattern, one at a time:
// a first/next/close search over glob that filters entries by attribute bits.
// Up to kMaxDirectorySearches searches may be open at once. Main thread only.
#ifndef TVK_FOUNDATION_DIRECTORYSEARCH_H
#define TVK_FOUNDATION_DIRECTORYSEARCH_H

#include <cstdint>

// Attribute bits of an entry.
const int kEntryReadOnly = 1;     // the owner may not write
const int kEntryHidden = 2;       // the name begins with '.'
const int kEntryUnreadable = 4;   // the owner may not read
const int kEntryDirectory = 8;

const int kMaxDirectorySearches = 32;
const int kMaxSearchNameLength = 1027;

struct stSearchEntry {
  unsigned char attributes;
  int64_t size;
  // The entry's name without its directory, cut to kMaxSearchNameLength
  // characters.
  char name[kMaxSearchNameLength + 1];
};

// Starts a search: the pattern is normalised (NormalizePath) and a last
// component "*.*" means every name ("*"). A mask with kEntryHidden also
// matches names beginning with '.'; a mask of 8 or 10 lists directories
// only. Only entries whose attributes all lie within the mask are returned.
// Fills entry with the first one and returns the search's handle; -1 when
// nothing matches or all searches are in use.
int DirectorySearchFirst(const char* pattern, int attributeMask, stSearchEntry* entry);
// The following entry of the search: 0, or -1 when there is none (or the
// handle is not an open search).
int DirectorySearchNext(int handle, stSearchEntry* entry);
// Ends the search and frees its handle: 0, or -1 when it was not open.
int DirectorySearchClose(int handle);

#endif
