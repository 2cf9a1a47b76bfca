#include "foundation/MemoryPolicy.h"

#include <SDL/SDL_mixer.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/GlSList.h"
#include "platform/PlatformHooks.h"
#include "platform/tvkLog.h"

const char* const kOutOfMemoryMessage = "Not Enough Memory to execute the game";
const char* const kOutOfMemoryCaption = "Error";

// Weak, so that a program linking no media library (the script runner)
// needs none for this fallback alone; where the library is linked (the
// player) the call is the library's.
#pragma weak Mix_CloseAudio

namespace {

// Constant-initialised, so that allocations made by other static
// initialisers already see them.
std::atomic<bool> gRetryingAllocator{true};
std::atomic<int> gInjectedFailures{0};

// The hidden header keeps the user bytes aligned as malloc's own blocks are.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(stMem*), "the header holds the record pointer");

// Purge requests from the cap check.
constexpr size_t kCapPurgeStep = 0x100000;

// The tracker. It is built in static storage on first use and never
// destroyed, so that allocations made by exit-time destructors still find it.
size_t gTrackedBytes = 0;
alignas(GlSList<stMem*>) unsigned char gTrackerStorage[sizeof(GlSList<stMem*>)];
GlSList<stMem*>* gTracker = nullptr;

GlSList<stMem*>& Tracker() {
  if (!gTracker) gTracker = new (gTrackerStorage) GlSList<stMem*>;
  return *gTracker;
}

// No machine can give 2^47 bytes (128 TiB) or more: that is the whole user
// address space of a 64-bit process with 48-bit addresses. Such a request
// comes from overflowed size arithmetic (SDL's for a 65535 x 65535 screen),
// never from a need: it fails at once with null, never reaching the platform
// allocator (which, under a sanitizer, would abort instead of failing),
// purging the caches or ending the player. The out-of-memory end stays for
// real exhaustion.
constexpr size_t kImpossibleRequest = size_t(1) << 47;

bool IsImpossibleRequest(size_t size) {
  if (size < kImpossibleRequest) return false;
  tvkLog(TVK_LOG_WARNING, "MEMORY", "a request for %zu bytes was refused: no machine has that much", size);
  return true;
}

bool TakeInjectedFailure() {
  int pending = gInjectedFailures.load(std::memory_order_relaxed);
  while (pending > 0) {
    if (gInjectedFailures.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

stMem* HeaderRecord(void* block) {
  stMem* record;
  std::memcpy(&record, static_cast<char*>(block) - kHeaderSize, sizeof record);
  return record;
}

void SetHeaderRecord(void* block, stMem* record) {
  std::memcpy(static_cast<char*>(block) - kHeaderSize, &record, sizeof record);
}

void CloseMixerAudio() {
  if (Mix_CloseAudio) Mix_CloseAudio();
}

// Set while this thread runs the out-of-memory end: an allocation that fails
// inside it must not start it again.
thread_local bool tEndingForLackOfMemory = false;

// Clears the running flag (the exit hook stays silent), closes audio and the
// media library and hands the device back (main thread only: from the audio
// thread closing audio would wait for itself), reports and exits with code 5.
// Returns only when a test's exit hook returns.
void EndForLackOfMemory() {
  if (tEndingForLackOfMemory) _exit(kOutOfMemoryExitCode);
  tEndingForLackOfMemory = true;
  const PlatformHooks hooks = CurrentPlatformHooks();
  SetPlayerRunning(false);
  if (IsMainThread()) {
    (hooks.CloseAudio ? hooks.CloseAudio : CloseMixerAudio)();
    if (hooks.QuitMedia) hooks.QuitMedia();
    if (hooks.ReturnToDeviceMenu) hooks.ReturnToDeviceMenu();
  }
  hooks.ShowFatalError(kOutOfMemoryMessage, kOutOfMemoryCaption);
  hooks.ExitProcess(kOutOfMemoryExitCode);
  tEndingForLackOfMemory = false;
}

// A throwing operator new may not return null.
[[noreturn]] void ObjectAllocationFailed() {
  EndForLackOfMemory();
  _exit(kOutOfMemoryExitCode);
}

void* TryAligned(size_t size, size_t alignment) {
  if (TakeInjectedFailure()) return nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}

void* AllocateObject(size_t size) {
  if (size == 0) size = 1;  // every object has its own address
  void* block = gRetryingAllocator.load(std::memory_order_relaxed) ? MemAlloc(size) : std::malloc(size);
  if (!block) ObjectAllocationFailed();
  return block;
}

void* AllocateObjectNoThrow(size_t size) noexcept {
  if (size == 0) size = 1;
  return gRetryingAllocator.load(std::memory_order_relaxed) ? MemAlloc(size) : std::malloc(size);
}

void* AllocateAligned(size_t size, std::align_val_t alignment, bool mayFail) {
  size_t align = static_cast<size_t>(alignment);
  bool retrying = gRetryingAllocator.load(std::memory_order_relaxed);
  if (IsImpossibleRequest(size)) {
    if (mayFail) return nullptr;
    ObjectAllocationFailed();
  }
  for (;;) {
    void* block = TryAligned(size, align);
    if (block) return block;
    if (retrying && OnOutOfMemory(size)) continue;
    if (mayFail) return nullptr;
    ObjectAllocationFailed();
  }
}

void ReleaseObject(void* block) noexcept {
  if (!block) return;
  if (gRetryingAllocator.load(std::memory_order_relaxed)) {
    MemFree(block);
  } else {
    std::free(block);
  }
}

}  // namespace

void* MemAlloc(size_t size) {
  if (IsImpossibleRequest(size)) return nullptr;
  for (;;) {
    void* block = TakeInjectedFailure() ? nullptr : std::malloc(size);
    if (block) return block;
    if (!OnOutOfMemory(size)) return nullptr;
  }
}

void MemFree(void* block) { std::free(block); }

void* MemRealloc(void* block, size_t size) {
  if (block && size == 0) {
    std::free(block);
    return nullptr;
  }
  if (IsImpossibleRequest(size)) return nullptr;
  for (;;) {
    void* grown = TakeInjectedFailure() ? nullptr : std::realloc(block, size);
    if (grown || size == 0) return grown;
    if (!OnOutOfMemory(size)) return nullptr;
  }
}

void* MemCalloc(size_t count, size_t size) {
  // An overflowing product is an impossible request, never its wrapped-around
  // remainder.
  bool overflows = size != 0 && count > SIZE_MAX / size;
  size_t total = overflows ? SIZE_MAX : count * size;
  if (IsImpossibleRequest(total)) return nullptr;
  for (;;) {
    void* block = TakeInjectedFailure() ? nullptr : std::calloc(count, size);
    if (block) return block;
    if (!OnOutOfMemory(total)) return nullptr;
  }
}

char* MemStrdup(const char* text) {
  if (!text) return nullptr;
  size_t bytes = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

void UsePlainAllocator() { gRetryingAllocator.store(false); }
void UseRetryingAllocator() { gRetryingAllocator.store(true); }
bool IsRetryingAllocatorOn() { return gRetryingAllocator.load(); }

void AllocPurgeable(void** ownerSlot, size_t size) {
  size_t cap = CurrentPlatformHooks().purgeableMemoryCap;
  GlSList<stMem*>& tracker = Tracker();
  // A locked block at the front stops every purge: give up when a step drops
  // no record rather than spin.
  while (cap != 0 && gTrackedBytes > cap) {
    int before = tracker.Count();
    PurgeMemory(kCapPurgeStep);
    if (tracker.Count() == before) break;
  }
  *ownerSlot = nullptr;
  if (size > SIZE_MAX - kHeaderSize) return;
  size_t total = size + kHeaderSize;
  char* raw = static_cast<char*>(MemAlloc(total));
  if (!raw) return;
  void* block = raw + kHeaderSize;
  *ownerSlot = block;
  stMem* record = static_cast<stMem*>(MemAlloc(sizeof(stMem)));
  if (!record) {
    MemFree(raw);
    *ownerSlot = nullptr;
    return;
  }
  SetHeaderRecord(block, record);
  record->ownerSlot = ownerSlot;
  record->size = total;
  record->locked = 1;
  gTrackedBytes += total;
  tracker.PushBack(record);
}

void FreePurgeable(void* block) {
  if (!block) return;
  stMem* record = HeaderRecord(block);
  if (record) {
    record->locked = 0;
    if (record->ownerSlot) *record->ownerSlot = nullptr;
    record->ownerSlot = nullptr;
    SetHeaderRecord(block, nullptr);
  }
  MemFree(static_cast<char*>(block) - kHeaderSize);
}

void LockPurgeable(void* block) {
  if (!block) return;
  if (stMem* record = HeaderRecord(block)) record->locked = 1;
}

void UnlockPurgeable(void* block) {
  if (!block) return;
  if (stMem* record = HeaderRecord(block)) record->locked = 0;
}

bool PurgeMemory(size_t bytes) {
  GlSList<stMem*>& tracker = Tracker();
  size_t freed = 0;
  size_t goal = bytes > SIZE_MAX / 2 ? SIZE_MAX : bytes * 2;
  while (!tracker.Empty() && freed < goal) {
    stMem* record = tracker.Front();
    if (record->locked) break;
    // Free the block only while the owner's variable still holds it.
    void* block = record->ownerSlot ? *record->ownerSlot : nullptr;
    if (block && HeaderRecord(block) == record) {
      FreePurgeable(block);
      freed += record->size;
    }
    gTrackedBytes -= record->size;
    MemFree(record);
    tracker.PopFront();
  }
  return freed >= bytes;
}

bool OnOutOfMemory(size_t size) {
  if (IsShuttingDown()) return false;
  // The tracker belongs to the main thread; other threads cannot purge.
  if (IsMainThread() && PurgeMemory(size)) return true;
  EndForLackOfMemory();
  return false;
}

void PrintBacktrace(FILE* out) {
  if (!out) out = stdout;
  void* frames[10];
  int count = backtrace(frames, 10);
  char** names = backtrace_symbols(frames, count);
  if (!names) return;
  for (int i = 0; i < count; ++i) std::fprintf(out, "%s, ", names[i]);
  std::free(names);
}

size_t PurgeableHeaderSize() { return kHeaderSize; }
size_t PurgeableTrackedBytes() { return gTrackedBytes; }
int PurgeableRecordCount() { return Tracker().Count(); }

void InjectAllocationFailures(int count) { gInjectedFailures.store(count > 0 ? count : 0); }
int PendingAllocationFailures() { return gInjectedFailures.load(); }

// Global allocation operators: every variant goes through the policy.
void* operator new(size_t size) { return AllocateObject(size); }
void* operator new[](size_t size) { return AllocateObject(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateObjectNoThrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateObjectNoThrow(size); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment, false); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment, false); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment, true);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment, true);
}

void operator delete(void* block) noexcept { ReleaseObject(block); }
void operator delete[](void* block) noexcept { ReleaseObject(block); }
void operator delete(void* block, size_t) noexcept { ReleaseObject(block); }
void operator delete[](void* block, size_t) noexcept { ReleaseObject(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ReleaseObject(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ReleaseObject(block); }
void operator delete(void* block, std::align_val_t) noexcept { ReleaseObject(block); }
void operator delete[](void* block, std::align_val_t) noexcept { ReleaseObject(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { ReleaseObject(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { ReleaseObject(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseObject(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseObject(block); }
