// EmbeddedFileIndex: the registered embedded files by name, built once when
// their table is registered, so that opening a file costs a hash look-up
// and not a walk of the whole table (a game that opens each of thousands
// of files would otherwise pay their number squared).
//
// Invariant: Find(name) is the first entry of the table, in table order,
// whose name PathCompare holds equal to name: case counts, '/' and '\'
// are one character. Names equal under that rule hash alike (a '\' is
// hashed as '/'), and a slot keeps only the first entry of its names, so
// later duplicates are never seen.
//
// Constant-initialised (no constructor runs): usable from any static
// initialiser, like the stream layer's state it sits beside.
#ifndef TVK_FOUNDATION_EMBEDDEDFILEINDEX_H
#define TVK_FOUNDATION_EMBEDDEDFILEINDEX_H

#include <atomic>
#include <cstddef>
#include <cstdint>

class LoadStop;
struct stEmbeddedFile;

class EmbeddedFileIndex {
 public:
  // Indexes the list (table order); an earlier index is dropped. False when
  // memory for the index is short: the index is then empty and Find walks
  // the list as the table reads, which finds the same entries. A stop (may
  // be null) asked now and then and saying stop leaves the index empty in
  // the same way (the player is about to quit), and true.
  bool Build(const stEmbeddedFile* list, LoadStop* stop = nullptr);
  // Drops the index (the list is not the index's to free).
  void Clear();
  // The first entry whose name PathCompare holds equal to name, or null.
  const stEmbeddedFile* Find(const char* name) const;

  // Test hook: names compared (PathCompare calls) by Find since the
  // process started.
  uint64_t Comparisons() const { return comparisons_.load(std::memory_order_relaxed); }

 private:
  static uint32_t HashOfName(const char* name);
  bool Equal(const char* a, const char* b) const;
  const stEmbeddedFile* WalkList(const char* name) const;

  const stEmbeddedFile* list_;
  // Slot i: entries_[i] (null when free) and tags_[i], 16 bits of the
  // hash of its name; both in one block.
  const stEmbeddedFile** entries_;
  uint16_t* tags_;
  size_t slotCount_;  // 0 without slots
  // Atomic: a music loader's thread may look a name up beside the main
  // thread before the stream mutex exists.
  mutable std::atomic<uint64_t> comparisons_;
};

#endif
