// The process's memory policy. Every allocation of the player goes through
// one retrying allocator: when the platform allocator fails, memory held only
// as a cache (purgeable blocks, oldest first) is dropped and the allocation is
// tried again; when nothing more can be dropped the player ends with the
// out-of-memory message and exit code 5. Global operator new and delete use
// the same allocator.
//
// Purgeable blocks: AllocPurgeable stores the block's address in the owner's
// pointer variable; a purge frees the block and sets that variable to null,
// so the owner finds out by testing it. A block is locked while in use and a
// purge never passes a locked block.
//
// The purgeable tracker is used from the main thread only.
#ifndef TVK_FOUNDATION_MEMORYPOLICY_H
#define TVK_FOUNDATION_MEMORYPOLICY_H

#include <cstddef>
#include <cstdio>

// One record per purgeable block.
struct stMem {
  void** ownerSlot;  // the owner's pointer variable; null once freed
  size_t size;       // block size, hidden header included
  int locked;        // 1 while in use: a purge stops here
};

// Exit code of the out-of-memory end.
constexpr int kOutOfMemoryExitCode = 5;

// Retrying allocation: null only while shutting down (or when a test's exit
// hook returns).
void* MemAlloc(size_t size);
void MemFree(void* block);
// A non-null block with size 0 is freed and null returned.
void* MemRealloc(void* block, size_t size);
void* MemCalloc(size_t count, size_t size);
// A copy of the text through MemAlloc; null for a null text or when the
// allocation fails.
char* MemStrdup(const char* text);

// Global operator new/delete go through MemAlloc/MemFree while the retrying
// allocator is on (the default), through plain malloc/free otherwise.
void UsePlainAllocator();
void UseRetryingAllocator();
bool IsRetryingAllocatorOn();

// Purgeable blocks. The block starts locked; its user unlocks it when done.
// On failure the owner's variable stays null and nothing is tracked.
void AllocPurgeable(void** ownerSlot, size_t size);
// Frees the block and clears its owner's variable. The block's record stays
// tracked (and counted) until a purge reaches it. Nothing for null.
void FreePurgeable(void* block);
// Nothing for null.
void LockPurgeable(void* block);
void UnlockPurgeable(void* block);

// Drops purgeable records from the oldest, freeing the blocks still held,
// until twice the asked-for bytes were freed, a locked block is met or none
// is left. True when at least the asked-for bytes were freed.
bool PurgeMemory(size_t bytes);

// Decides whether a failed allocation of size bytes is tried again: false
// while shutting down; true when a purge freed enough; otherwise ends the
// process (audio and media closed on the main thread only, the device menu,
// the message, exit code 5). Returns false only when the installed exit hook
// returns.
bool OnOutOfMemory(size_t size);

// The text and caption of the out-of-memory report.
extern const char* const kOutOfMemoryMessage;
extern const char* const kOutOfMemoryCaption;

// Prints up to 10 return addresses of the current call stack, each as "%s, ",
// to out (standard output when null).
void PrintBacktrace(FILE* out);

// Bytes of the hidden header in front of every purgeable block (it holds the
// block's record and keeps the user bytes aligned as malloc's are).
size_t PurgeableHeaderSize();
// Sum of the sizes (headers included) of every tracked record.
size_t PurgeableTrackedBytes();
// Number of tracked records.
int PurgeableRecordCount();

// Test hook: the next count attempts of the platform allocator (in MemAlloc,
// MemRealloc, MemCalloc and the aligned new) fail without being made.
// Thread-safe. 0 turns it off.
void InjectAllocationFailures(int count);
int PendingAllocationFailures();

#endif
