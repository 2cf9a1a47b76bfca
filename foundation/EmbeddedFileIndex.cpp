// The embedded-file index (see EmbeddedFileIndex.h): open addressing over a
// power-of-two slot array at most three quarters full, probed linearly. A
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

// Where a name's probe starts; the low bits of the hash pick it.
size_t Home(uint32_t hash, size_t mask) { return size_t(hash) & mask; }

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
  // At most three quarters full: probes stay short, and the index stays
  // smaller than the list it indexes (a game with a large table may be
  // near its memory limit).
  size_t slotCount = 16;
  while (slotCount / 4 * 3 < count) {
    if (slotCount > (size_t(-1) >> 2) / sizeof(Slot)) return false;
    slotCount *= 2;
  }
  slots_ = static_cast<Slot*>(MemAlloc(slotCount * sizeof(Slot)));
  if (!slots_) return false;
  for (size_t i = 0; i < slotCount; ++i) slots_[i] = Slot{0, nullptr};
  mask_ = slotCount - 1;
  size_t indexed = 0;
  for (const stEmbeddedFile* entry = list; entry; entry = entry->next) {
    if (stop && ++indexed % kEntriesPerStopAsk == 0 && stop->Requested()) {
      Clear();
      list_ = list;
      return true;
    }
    uint32_t hash = HashOfName(entry->name);
    size_t at = Home(hash, mask_);
    // A name already held keeps its first entry: the later one is skipped.
    while (slots_[at].entry && !(slots_[at].hash == hash && PathCompare(slots_[at].entry->name, entry->name) == 0))
      at = (at + 1) & mask_;
    if (!slots_[at].entry) slots_[at] = Slot{hash, entry};
  }
  return true;
}

void EmbeddedFileIndex::Clear() {
  MemFree(slots_);
  slots_ = nullptr;
  mask_ = 0;
  list_ = nullptr;
}

const stEmbeddedFile* EmbeddedFileIndex::WalkList(const char* name) const {
  const stEmbeddedFile* entry = list_;
  while (entry && !Equal(entry->name, name)) entry = entry->next;
  return entry;
}

const stEmbeddedFile* EmbeddedFileIndex::Find(const char* name) const {
  if (!name) return nullptr;
  if (!slots_) return WalkList(name);
  uint32_t hash = HashOfName(name);
  for (size_t at = Home(hash, mask_); slots_[at].entry; at = (at + 1) & mask_) {
    if (slots_[at].hash == hash && Equal(slots_[at].entry->name, name)) return slots_[at].entry;
  }
  return nullptr;
}
