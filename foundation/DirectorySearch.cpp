// Directory search over glob (see DirectorySearch.h).
#include "foundation/DirectorySearch.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "foundation/FilePaths.h"

namespace {

// One search: the glob results, the index of the next path to examine, and the caller's mask.
struct stSearchSlot {
  bool open;
  bool directoriesOnly;
  int mask;
  size_t next;
  glob_t matches;
};

// Indexed by handle; static storage starts every slot closed.
stSearchSlot searchSlots[kMaxDirectorySearches];

bool IsOpenSearch(int handle) {
  return handle >= 0 && handle < kMaxDirectorySearches && searchSlots[handle].open;
}

// The normalised pattern, a last component "*.*" turned into "*".
std::string SearchPattern(const char* pattern) {
  // NormalizePath writes into this buffer of the pattern's length plus one; the resize then cuts
  // it at the first NUL.
  std::string normalized(strlen(pattern) + 1, '\0');
  NormalizePath(pattern, &normalized[0]);
  normalized.resize(strlen(normalized.c_str()));
  size_t length = normalized.size();
  if (length >= 3 && normalized.compare(length - 3, 3, "*.*") == 0 &&
      (length == 3 || normalized[length - 4] == '/')) {
    normalized.resize(length - 2);
  }
  return normalized;
}

// Attributes, size and name of the entry at path; false when it cannot be
// examined (it vanished, or is a link to nothing).
bool DescribeEntry(const char* path, stSearchEntry* entry) {
  struct stat info;
  // stat follows links, so a link to nothing fails here and the entry is skipped.
  if (stat(path, &info) != 0) return false;
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  int attributes = 0;
  // Read-only and unreadable come from the owner's permission bits only.
  if (!(info.st_mode & S_IWUSR)) attributes |= kEntryReadOnly;
  if (name[0] == '.') attributes |= kEntryHidden;
  if (!(info.st_mode & S_IRUSR)) attributes |= kEntryUnreadable;
  if (S_ISDIR(info.st_mode)) attributes |= kEntryDirectory;
  entry->attributes = static_cast<unsigned char>(attributes);
  entry->size = int64_t(info.st_size);
  // strncpy copies at most 1027 characters and may leave no NUL, so the last byte is set by hand.
  strncpy(entry->name, name, kMaxSearchNameLength);
  entry->name[kMaxSearchNameLength] = 0;
  return true;
}

// Moves the search to its next entry within the mask.
bool Advance(stSearchSlot& slot, stSearchEntry* entry) {
  // Paths are taken in glob's order; any that stat rejects or the filters refuse are passed over,
  // and next is never rewound.
  while (slot.next < slot.matches.gl_pathc) {
    const char* path = slot.matches.gl_pathv[slot.next++];
    stSearchEntry candidate;
    if (!DescribeEntry(path, &candidate)) continue;
    // Any attribute bit outside the mask rejects the entry: with mask 10 a read-only file (bit 1)
    // is skipped, a ".git" directory (8|2) is kept.
    if (candidate.attributes & ~slot.mask) continue;
    // glob treats the directories-only request as a hint.
    if (slot.directoriesOnly && !(candidate.attributes & kEntryDirectory)) continue;
    *entry = candidate;
    return true;
  }
  return false;
}

void CloseSlot(stSearchSlot& slot) {
  // Also called when glob failed or matched nothing, which is why matches is zeroed before glob
  // fills it.
  globfree(&slot.matches);
  slot.open = false;
}

}  // namespace

int DirectorySearchFirst(const char* pattern, int attributeMask, stSearchEntry* entry) {
  if (!pattern || !entry) return -1;
  // The lowest closed slot becomes the handle.
  int handle = 0;
  while (handle < kMaxDirectorySearches && searchSlots[handle].open) ++handle;
  if (handle == kMaxDirectorySearches) return -1;
  stSearchSlot& slot = searchSlots[handle];
  slot.mask = attributeMask;
  slot.directoriesOnly = attributeMask == kEntryDirectory || attributeMask == (kEntryDirectory | kEntryHidden);
  slot.next = 0;
  int flags = 0;
  // GLOB_PERIOD lets wildcards match a leading '.', which glob otherwise never does.
  if (attributeMask & kEntryHidden) flags |= GLOB_PERIOD;
  if (slot.directoriesOnly) flags |= GLOB_ONLYDIR;
  memset(&slot.matches, 0, sizeof slot.matches);
  int found = glob(SearchPattern(pattern).c_str(), flags, nullptr, &slot.matches);
  // Marked open before Advance so that CloseSlot below undoes exactly this state.
  slot.open = true;
  // No match, a glob error, or no entry passing the filters all free the slot and give -1.
  if (found != 0 || !Advance(slot, entry)) {
    CloseSlot(slot);
    return -1;
  }
  return handle;
}

int DirectorySearchNext(int handle, stSearchEntry* entry) {
  if (!IsOpenSearch(handle) || !entry) return -1;
  // An exhausted search stays open and keeps its slot until DirectorySearchClose.
  return Advance(searchSlots[handle], entry) ? 0 : -1;
}

int DirectorySearchClose(int handle) {
  if (!IsOpenSearch(handle)) return -1;
  CloseSlot(searchSlots[handle]);
  return 0;
}
