// The embedded-file index (see EmbeddedFileIndex.h): open addressing over a
// slot array at most three quarters full, probed linearly. A slot holds an
// entry and 16 bits of its name's hash (10 bytes a slot, in one block: a
// game with a large table may be near its memory limit); a probe compares
// names only where those bits agree, about once a look-up. A
// slot keeps its name's hash, so a probe compares names only when the
// hashes agree: about one comparison per look-up.
#include "foundation/EmbeddedFileIndex.h"

#include "foundation/EmbeddedFiles.h"
#include "foundation/LoadStop.h"
#include "foundation/MemoryPolicy.h"

namespace {

// Entries indexed between two asks of the stop: an entry costs well under
// a microsecond, an ask a look at the clock.
constexpr size_t kEntriesPerStopAsk = 256;

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 29);
}

// Where a name's probe starts.
size_t Home(uint32_t hash, size_t slotCount) { return size_t(hash) % slotCount; }

size_t Following(size_t at, size_t slotCount) { return at + 1 == slotCount ? 0 : at + 1; }

// The bits of the hash a slot keeps (those the home leaves mostly unused).
uint16_t TagOf(uint32_t hash) { return uint16_t(hash >> 16); }

}  // namespace

uint32_t EmbeddedFileIndex::HashOfName(const char* name) {
  // Eight characters to a word; a '\' counts as the '/' it equals.
  uint64_t h = 0;
  uint64_t word = 0;
  uint64_t length = 0;
  int filled = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c, ++length) {
    uint64_t unit = *c == '\\' ? '/' : *c;
    word |= unit << (8 * filled);
    if (++filled == 8) {
      h = Mix(h, word);
      word = 0;
      filled = 0;
    }
  }
  if (filled > 0) h = Mix(h, word);
  h = Mix(h, length);
  return uint32_t(h ^ (h >> 32));
}

bool EmbeddedFileIndex::Equal(const char* a, const char* b) const {
  comparisons_.fetch_add(1, std::memory_order_relaxed);
  return PathCompare(a, b) == 0;
}

bool EmbeddedFileIndex::Build(const stEmbeddedFile* list, LoadStop* stop) {
  Clear();
  list_ = list;
  size_t count = 0;
  for (const stEmbeddedFile* entry = list; entry; entry = entry->next) ++count;
  if (count == 0) return true;
  // At most three quarters full, so probes stay short; no more (the count
  // of a list in memory cannot overflow the sum).
  size_t slotCount = count + count / 3 + 1;
  void* block = MemAlloc(slotCount * (sizeof(*entries_) + sizeof(*tags_)));
  if (!block) return false;
  entries_ = static_cast<const stEmbeddedFile**>(block);
  tags_ = reinterpret_cast<uint16_t*>(entries_ + slotCount);
  for (size_t i = 0; i < slotCount; ++i) entries_[i] = nullptr;
  slotCount_ = slotCount;
  size_t indexed = 0;
  for (const stEmbeddedFile* entry = list; entry; entry = entry->next) {
    if (stop && ++indexed % kEntriesPerStopAsk == 0 && stop->Requested()) {
      Clear();
      list_ = list;
      return true;
    }
    uint32_t hash = HashOfName(entry->name);
    uint16_t tag = TagOf(hash);
    size_t at = Home(hash, slotCount_);
    // A name already held keeps its first entry: the later one is skipped.
    while (entries_[at] && !(tags_[at] == tag && PathCompare(entries_[at]->name, entry->name) == 0))
      at = Following(at, slotCount_);
    if (!entries_[at]) {
      entries_[at] = entry;
      tags_[at] = tag;
    }
  }
  return true;
}

void EmbeddedFileIndex::Clear() {
  MemFree(entries_);
  entries_ = nullptr;
  tags_ = nullptr;
  slotCount_ = 0;
  list_ = nullptr;
}

const stEmbeddedFile* EmbeddedFileIndex::WalkList(const char* name) const {
  const stEmbeddedFile* entry = list_;
  while (entry && !Equal(entry->name, name)) entry = entry->next;
  return entry;
}

const stEmbeddedFile* EmbeddedFileIndex::Find(const char* name) const {
  if (!name) return nullptr;
  if (!entries_) return WalkList(name);
  uint32_t hash = HashOfName(name);
  uint16_t tag = TagOf(hash);
  for (size_t at = Home(hash, slotCount_); entries_[at]; at = Following(at, slotCount_)) {
    if (tags_[at] == tag && Equal(entries_[at]->name, name)) return entries_[at];
  }
  return nullptr;
}
