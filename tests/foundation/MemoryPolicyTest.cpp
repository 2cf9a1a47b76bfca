// The memory policy: purges in allocation order under injected allocation
// failures, stops at locked blocks, bounds the handheld's purgeable memory,
// and ends the process with the out-of-memory report and code 5, also from a
// second thread. The process-ending calls are observed through platform hooks
// whose exit entry returns, so that one process can check the whole sequence.
#include "foundation/MemoryPolicy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "foundation/PurgeableLock.h"
#include "platform/tvkLog.h"
#include "platform/PlatformHooks.h"

namespace {

// What the observing hooks saw, kept in fixed storage: the hooks run while
// allocations are failing.
enum HookEvent { kCloseAudio, kQuitMedia, kDeviceMenu, kMessage, kExit };
struct Observed {
  int events[16];
  int count;
  const char* message;
  const char* caption;
  int exitCode;
};
Observed gSeen;

void Record(HookEvent event) {
  if (gSeen.count < 16) gSeen.events[gSeen.count++] = event;
}
void ObserveCloseAudio() { Record(kCloseAudio); }
void ObserveQuitMedia() { Record(kQuitMedia); }
void ObserveDeviceMenu() { Record(kDeviceMenu); }
void ObserveMessage(const char* message, const char* caption) {
  Record(kMessage);
  gSeen.message = message;
  gSeen.caption = caption;
}
// Stands for the end of the process: failures stop, and the allocation that
// triggered it returns null to the test.
void ObserveExit(int code) {
  Record(kExit);
  gSeen.exitCode = code;
  InjectAllocationFailures(0);
}

PlatformHooks ObservingHooks(size_t cap) {
  PlatformHooks hooks = {};
  hooks.CloseAudio = ObserveCloseAudio;
  hooks.QuitMedia = ObserveQuitMedia;
  hooks.ReturnToDeviceMenu = ObserveDeviceMenu;
  hooks.ShowFatalError = ObserveMessage;
  hooks.ExitProcess = ObserveExit;
  hooks.purgeableMemoryCap = cap;
  return hooks;
}

std::vector<int> SeenEvents() { return std::vector<int>(gSeen.events, gSeen.events + gSeen.count); }

const std::vector<int> kFullOutOfMemoryEnd = {kCloseAudio, kQuitMedia, kDeviceMenu, kMessage, kExit};

constexpr size_t kMB = 0x100000;
constexpr size_t kHalfMB = kMB / 2;

class MemoryPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = Observed{};
    ASSERT_EQ(PurgeableRecordCount(), 0) << "another test left purgeable records";
    ASSERT_EQ(PurgeableTrackedBytes(), 0u);
  }

  void TearDown() override {
    InjectAllocationFailures(0);
    for (void*& slot : owners_) FreePurgeable(slot);
    PurgeMemory(SIZE_MAX / 4);
    EXPECT_EQ(PurgeableRecordCount(), 0);
    EXPECT_EQ(PurgeableTrackedBytes(), 0u);
    SetPlayerRunning(true);
    SetShuttingDown(false);
    UseRetryingAllocator();
  }

  // Makes count purgeable blocks of size bytes each, unlocked and filled.
  void MakeBlocks(int count, size_t size) {
    owners_.reserve(64);  // the owner slots must not move
    for (int i = 0; i < count; ++i) {
      owners_.push_back(nullptr);
      void*& slot = owners_.back();
      AllocPurgeable(&slot, size);
      ASSERT_NE(slot, nullptr);
      std::memset(slot, i, size);
      UnlockPurgeable(slot);
    }
  }

  // Which owners still hold their block.
  std::vector<bool> Held() const {
    std::vector<bool> held;
    for (void* slot : owners_) held.push_back(slot != nullptr);
    return held;
  }

  size_t Tracked(size_t size) const { return size + PurgeableHeaderSize(); }

  // Nine blocks tracked as exactly 512 KB each (4.5 MB), made while no cap
  // applies; then the handheld cap is installed.
  void MakeFourAndAHalfMegabytes() {
    {
      ScopedPlatformHooks uncapped(ObservingHooks(0));
      MakeBlocks(9, kHalfMB - PurgeableHeaderSize());
    }
    ASSERT_EQ(PurgeableTrackedBytes(), 9 * kHalfMB);
  }

  std::vector<void*> owners_;
};

}  // namespace

TEST_F(MemoryPolicyTest, PurgeableBlockIsTrackedAndStartsLocked) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  void* slot = reinterpret_cast<void*>(1);
  AllocPurgeable(&slot, 100);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(PurgeableRecordCount(), 1);
  EXPECT_EQ(PurgeableTrackedBytes(), Tracked(100));
  EXPECT_FALSE(PurgeMemory(1));  // locked: nothing dropped
  EXPECT_NE(slot, nullptr);
  UnlockPurgeable(slot);
  EXPECT_TRUE(PurgeMemory(1));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(PurgeableRecordCount(), 0);
}

TEST_F(MemoryPolicyTest, FailedAllocationPurgesOldestFirstAndRetries) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(4, 1000);
  for (int failures = 1; failures <= 3; ++failures) {
    InjectAllocationFailures(1);
    void* block = MemAlloc(100);  // each failure drops one 1000-byte block (>= 2 x 100)
    ASSERT_NE(block, nullptr);
    MemFree(block);
    EXPECT_EQ(PendingAllocationFailures(), 0);
    std::vector<bool> expect(4, true);
    for (int i = 0; i < failures; ++i) expect[i] = false;
    EXPECT_EQ(Held(), expect) << "after " << failures << " failures";
    EXPECT_EQ(PurgeableTrackedBytes(), (4 - failures) * Tracked(1000));
  }
  EXPECT_EQ(gSeen.count, 0);
}

TEST_F(MemoryPolicyTest, PurgeDropsUntilTwiceTheRequest) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(6, 1000);
  // 2 x 2500 = 5000 bytes: five blocks of 1000 + header are needed.
  EXPECT_TRUE(PurgeMemory(2500));
  EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, false, false, true}));
  // One block left: less than asked for.
  EXPECT_FALSE(PurgeMemory(5000));
  EXPECT_EQ(PurgeableRecordCount(), 0);
}

TEST_F(MemoryPolicyTest, LockedBlockStopsThePurge) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(4, 1000);
  LockPurgeable(owners_[1]);
  EXPECT_FALSE(PurgeMemory(5000));  // frees block 0, then meets the lock
  EXPECT_EQ(Held(), (std::vector<bool>{false, true, true, true}));
  EXPECT_TRUE(PurgeMemory(0));  // nothing more to drop: zero bytes are enough
  EXPECT_EQ(Held(), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(PurgeableTrackedBytes(), 3 * Tracked(1000));

  // An allocation that fails now cannot purge past the lock: the process
  // would end.
  InjectAllocationFailures(1);
  EXPECT_EQ(MemAlloc(10), nullptr);
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
  EXPECT_EQ(Held(), (std::vector<bool>{false, true, true, true}));
  UnlockPurgeable(owners_[1]);
}

TEST_F(MemoryPolicyTest, ScopedLockKeepsBlockForTheScope) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(2, 1000);
  {
    PurgeableLock lock(owners_[0], true);
    EXPECT_FALSE(PurgeMemory(1));
    EXPECT_NE(owners_[0], nullptr);
  }
  EXPECT_TRUE(PurgeMemory(1));
  EXPECT_EQ(owners_[0], nullptr);
  int plain = 0;
  PurgeableLock ignored(&plain, false);  // not a purgeable block: untouched
  EXPECT_EQ(plain, 0);
}

TEST_F(MemoryPolicyTest, FreedByOwnerStaysCountedUntilPurgedAndIsNotFreedAgain) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(1, 1000);
  void* block = owners_[0];
  FreePurgeable(block);
  EXPECT_EQ(owners_[0], nullptr);
  EXPECT_EQ(PurgeableRecordCount(), 1);
  EXPECT_EQ(PurgeableTrackedBytes(), Tracked(1000));
  EXPECT_FALSE(PurgeMemory(1));  // the record goes, but nothing was freed
  EXPECT_EQ(PurgeableRecordCount(), 0);
  EXPECT_EQ(PurgeableTrackedBytes(), 0u);
  FreePurgeable(nullptr);
  LockPurgeable(nullptr);
  UnlockPurgeable(nullptr);
}

TEST_F(MemoryPolicyTest, HandheldCapDropsOldestBeforeANewBlock) {
  MakeFourAndAHalfMegabytes();
  ScopedPlatformHooks hooks(ObservingHooks(kHandheldPurgeableMemoryCap));
  // Oracle: drop from the front until twice 1 MB was freed; repeat while the
  // total is above 4 MB.
  size_t total = 9 * kHalfMB;
  int dropped = 0;
  while (total > 4 * kMB) {
    size_t freed = 0;
    while (dropped < 9 && freed < 2 * kMB) {
      freed += kHalfMB;
      total -= kHalfMB;
      ++dropped;
    }
  }
  ASSERT_EQ(dropped, 4);
  void* fresh = nullptr;
  AllocPurgeable(&fresh, 100);
  ASSERT_NE(fresh, nullptr);
  std::vector<bool> expect(9, true);
  for (int i = 0; i < dropped; ++i) expect[i] = false;
  EXPECT_EQ(Held(), expect);
  EXPECT_EQ(PurgeableTrackedBytes(), total + Tracked(100));
  FreePurgeable(fresh);
}

TEST_F(MemoryPolicyTest, CapAppliesOnlyAboveFourMegabytes) {
  {
    ScopedPlatformHooks uncapped(ObservingHooks(0));
    MakeBlocks(8, kHalfMB - PurgeableHeaderSize());  // exactly 4 MB
  }
  ScopedPlatformHooks hooks(ObservingHooks(kHandheldPurgeableMemoryCap));
  void* fresh = nullptr;
  AllocPurgeable(&fresh, 100);
  EXPECT_EQ(Held(), std::vector<bool>(8, true));
  FreePurgeable(fresh);
}

TEST_F(MemoryPolicyTest, DesktopHasNoCap) {
  MakeFourAndAHalfMegabytes();
  ScopedPlatformHooks hooks(ObservingHooks(0));
  void* fresh = nullptr;
  AllocPurgeable(&fresh, 100);
  EXPECT_EQ(Held(), std::vector<bool>(9, true));
  FreePurgeable(fresh);
}

TEST_F(MemoryPolicyTest, CapLoopEndsWhenFrontBlockIsLocked) {
  MakeFourAndAHalfMegabytes();
  ScopedPlatformHooks hooks(ObservingHooks(kHandheldPurgeableMemoryCap));
  LockPurgeable(owners_[0]);
  void* fresh = nullptr;
  AllocPurgeable(&fresh, 100);  // must return although nothing can be dropped
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Held(), std::vector<bool>(9, true));
  EXPECT_EQ(PurgeableTrackedBytes(), 9 * kHalfMB + Tracked(100));
  UnlockPurgeable(owners_[0]);
  FreePurgeable(fresh);
}

TEST_F(MemoryPolicyTest, CapLoopDropsRecordsOfOwnerFreedBlocks) {
  MakeFourAndAHalfMegabytes();
  ScopedPlatformHooks hooks(ObservingHooks(kHandheldPurgeableMemoryCap));
  for (void*& slot : owners_) FreePurgeable(slot);  // records stay, nothing left to free
  void* fresh = nullptr;
  AllocPurgeable(&fresh, 100);  // freeing nothing, the purges still drop records
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(PurgeableRecordCount(), 1);
  EXPECT_EQ(PurgeableTrackedBytes(), Tracked(100));
  FreePurgeable(fresh);
}

TEST_F(MemoryPolicyTest, FailedPurgeableAllocationLeavesOwnerNullAndNothingTracked) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  void* slot = reinterpret_cast<void*>(1);
  InjectAllocationFailures(1);
  AllocPurgeable(&slot, 100);  // the failure ends the process (observed)
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(PurgeableRecordCount(), 0);
  EXPECT_EQ(PurgeableTrackedBytes(), 0u);
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
}

TEST_F(MemoryPolicyTest, NothingPurgeableEndsWithMessageAndCode5) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  ASSERT_TRUE(IsPlayerRunning());
  InjectAllocationFailures(1000);
  EXPECT_EQ(MemAlloc(64), nullptr);
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
  EXPECT_STREQ(gSeen.message, "Not Enough Memory to execute the game");
  EXPECT_STREQ(gSeen.caption, "Error");
  EXPECT_EQ(gSeen.exitCode, 5);
  EXPECT_FALSE(IsPlayerRunning());  // the exit hook of the start-up stays silent
}

TEST_F(MemoryPolicyTest, RequestOf2GiBOrMoreIsNotRetriedForever) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(2, 1000);
  // The last is the largest request a machine might still satisfy.
  const size_t sizes[] = {size_t(1) << 31, (size_t(1) << 32) + 16, (size_t(1) << 47) - 1};
  for (size_t size : sizes) {
    gSeen = Observed{};
    // Enough failures that a purge answering "enough" would retry until the
    // real allocation is tried (and a 2 GiB malloc may well succeed).
    InjectAllocationFailures(100000);
    EXPECT_EQ(MemAlloc(size), nullptr) << size;
    EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd) << size;
  }
  EXPECT_EQ(Held(), (std::vector<bool>{false, false}));  // purged before giving up
}

// Requests of 2^47 bytes (the whole address space of a 64-bit process) or
// more come from overflowed size arithmetic: null at once, said in the log,
// with the caches kept and no out-of-memory end. No injected failure: the
// platform allocator must not be asked (under a sanitizer it would abort
// instead of failing).
TEST_F(MemoryPolicyTest, ImpossibleRequestsGiveNullWithoutTheEnd) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(2, 1000);
  // What SDL 1.2 asks for a 65535 x 65535 screen of 16 bits: 65535 rows of
  // 65534 bytes (its 16-bit row length) as a negative int, then as a size.
  const size_t sdlScreen = size_t(int64_t(int32_t(uint32_t(65535u * 65534u))));
  const size_t sizes[] = {size_t(1) << 47, size_t(PTRDIFF_MAX) + 1, SIZE_MAX, sdlScreen};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    tvkLogCapture log;
    EXPECT_EQ(MemAlloc(size), nullptr);
    char* block = static_cast<char*>(MemAlloc(8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "kept", 5);
    EXPECT_EQ(MemRealloc(block, size), nullptr);
    EXPECT_STREQ(block, "kept") << "a refused growth keeps the block";
    MemFree(block);
    EXPECT_EQ(new (std::nothrow) char[size], nullptr);
    EXPECT_EQ(gSeen.count, 0) << "no out-of-memory end";
    EXPECT_EQ(log.Count(TVK_LOG_WARNING, "MEMORY"), 3u) << "each refusal is said once";
  }
  EXPECT_EQ(Held(), (std::vector<bool>{true, true})) << "nothing purged for them";
}

TEST_F(MemoryPolicyTest, ShuttingDownFailsQuietly) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(1, 1000);
  SetShuttingDown(true);
  InjectAllocationFailures(1);
  EXPECT_EQ(MemAlloc(64), nullptr);
  InjectAllocationFailures(1);
  EXPECT_EQ(MemCalloc(4, 4), nullptr);
  EXPECT_FALSE(OnOutOfMemory(64));
  EXPECT_EQ(gSeen.count, 0);
  EXPECT_EQ(Held(), (std::vector<bool>{true}));  // no purge while shutting down
  EXPECT_TRUE(IsPlayerRunning());
}

TEST_F(MemoryPolicyTest, ReallocCases) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  char* block = static_cast<char*>(MemAlloc(8));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MemRealloc(block, 0), nullptr);  // freed (the leak checker would see it otherwise)

  char* grown = static_cast<char*>(MemRealloc(nullptr, 4));
  ASSERT_NE(grown, nullptr);
  std::memcpy(grown, "abc", 4);
  MakeBlocks(1, 5000);
  InjectAllocationFailures(1);
  grown = static_cast<char*>(MemRealloc(grown, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "abc");
  EXPECT_EQ(Held(), (std::vector<bool>{false}));  // the retry followed a purge
  InjectAllocationFailures(1000);
  EXPECT_EQ(MemRealloc(grown, 8192), nullptr);  // the original block stays valid
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
  EXPECT_STREQ(grown, "abc");
  MemFree(grown);
}

TEST_F(MemoryPolicyTest, CallocZeroesAndRetries) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(1, 1000);
  InjectAllocationFailures(1);
  unsigned char* block = static_cast<unsigned char*>(MemCalloc(10, 10));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(Held(), (std::vector<bool>{false}));
  MemFree(block);
}

TEST_F(MemoryPolicyTest, CallocOverflowIsAnImpossibleRequest) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  MakeBlocks(3, 1000);
  // The wrapped product (16) would be satisfied; the true one is refused.
  EXPECT_EQ(MemCalloc((SIZE_MAX / 2) + 9, 2), nullptr);
  EXPECT_EQ(MemCalloc(size_t(1) << 24, size_t(1) << 23), nullptr) << "2^47 bytes";
  EXPECT_EQ(gSeen.count, 0);
  EXPECT_EQ(Held(), (std::vector<bool>{true, true, true}));
  // The largest possible product still goes to the platform, and ends.
  InjectAllocationFailures(100000);
  EXPECT_EQ(MemCalloc((size_t(1) << 23) - 1, size_t(1) << 24), nullptr);
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
  EXPECT_EQ(Held(), (std::vector<bool>{false, false, false}));
}

TEST_F(MemoryPolicyTest, StrdupCopies) {
  char* copy = MemStrdup("purge me");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "purge me");
  MemFree(copy);
  EXPECT_EQ(MemStrdup(nullptr), nullptr);
  char* empty = MemStrdup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  MemFree(empty);
}

TEST_F(MemoryPolicyTest, EveryNewVariantGoesThroughTheRetryingAllocator) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  struct alignas(64) Wide {
    char bytes[64];
  };
  struct Variant {
    const char* name;
    void* (*allocate)();
    void (*release)(void*);
  };
  const Variant variants[] = {
      {"new", [] { return static_cast<void*>(new int(5)); }, [](void* p) { delete static_cast<int*>(p); }},
      {"new[]", [] { return static_cast<void*>(new int[7]); }, [](void* p) { delete[] static_cast<int*>(p); }},
      {"nothrow new", [] { return static_cast<void*>(new (std::nothrow) int(5)); },
       [](void* p) { delete static_cast<int*>(p); }},
      {"nothrow new[]", [] { return static_cast<void*>(new (std::nothrow) int[3]); },
       [](void* p) { delete[] static_cast<int*>(p); }},
      {"aligned new", [] { return static_cast<void*>(new Wide); }, [](void* p) { delete static_cast<Wide*>(p); }},
      {"aligned new[]", [] { return static_cast<void*>(new Wide[3]); }, [](void* p) { delete[] static_cast<Wide*>(p); }},
      {"aligned nothrow new", [] { return static_cast<void*>(new (std::nothrow) Wide); },
       [](void* p) { delete static_cast<Wide*>(p); }},
  };
  for (const Variant& v : variants) {
    MakeBlocks(1, 1000);
    InjectAllocationFailures(1);
    void* object = v.allocate();
    ASSERT_NE(object, nullptr) << v.name;
    EXPECT_EQ(PendingAllocationFailures(), 0) << v.name;
    EXPECT_FALSE(owners_.back()) << v.name << " did not purge before retrying";
    if (std::strstr(v.name, "aligned")) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 64, 0u) << v.name;
    }
    v.release(object);
  }
  EXPECT_EQ(gSeen.count, 0);
  ::operator delete(nullptr);
  ::operator delete[](nullptr);
  delete static_cast<int*>(nullptr);
}

TEST_F(MemoryPolicyTest, NothrowNewGivesNullWhenTheEndIsObserved) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  InjectAllocationFailures(1000);
  int* object = new (std::nothrow) int;
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(SeenEvents(), kFullOutOfMemoryEnd);
}

TEST_F(MemoryPolicyTest, PlainAllocatorBypassesThePolicy) {
  ScopedPlatformHooks hooks(ObservingHooks(0));
  UsePlainAllocator();
  EXPECT_FALSE(IsRetryingAllocatorOn());
  InjectAllocationFailures(1);
  int* object = new int(3);  // plain malloc: the injected failure is not consumed
  EXPECT_EQ(PendingAllocationFailures(), 1);
  InjectAllocationFailures(0);
  UseRetryingAllocator();
  delete object;  // freed by the retrying side: both release with free
  EXPECT_TRUE(IsRetryingAllocatorOn());
}

TEST_F(MemoryPolicyTest, BacktracePrintsCommaSeparatedFrames) {
  char buffer[8192] = {};
  FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
  ASSERT_NE(out, nullptr);
  PrintBacktrace(out);
  std::fclose(out);
  std::string text(buffer);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), ", ");
  size_t frames = 0;
  for (size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 2)) ++frames;
  EXPECT_GE(frames, 1u);
  EXPECT_LE(frames, 10u);
}

// Process-ending paths, each in a child process. The players' own tables
// live in the platform layers (tested with them); these stand-ins print the
// same way.

namespace {
void PrintLikeDesktop(const char* message, const char* caption) {
  std::fprintf(stderr, "[%s] %s\n", caption, message);
}
void PrintLikeHandheld(const char* message, const char* caption) {
  std::printf("%s: %s\n", caption, message);
  std::fflush(stdout);
}
void InstallStandIn(void (*show)(const char*, const char*), void (*menu)()) {
  PlatformHooks hooks = CurrentPlatformHooks();
  hooks.ShowFatalError = show;
  hooks.ReturnToDeviceMenu = menu;
  SetPlatformHooks(hooks);
}
}  // namespace

TEST(MemoryPolicyDeathTest, DesktopEndShowsMessageBoxAndExits5) {
  EXPECT_EXIT(
      {
        InstallStandIn(PrintLikeDesktop, nullptr);
        InjectAllocationFailures(1 << 30);
        MemAlloc(64);
      },
      ::testing::ExitedWithCode(5), "\\[Error\\] Not Enough Memory to execute the game");
}

namespace {
void PrintMenuReturn() {
  std::printf("menu exec failed\n");
  std::fflush(stdout);
}
}  // namespace

TEST(MemoryPolicyDeathTest, HandheldEndTriesTheMenuThenPrintsAndExits5) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the handheld prints on standard output; the check reads standard error
        InstallStandIn(PrintLikeHandheld, PrintMenuReturn);
        InjectAllocationFailures(1 << 30);
        MemAlloc(64);
      },
      ::testing::ExitedWithCode(5), "menu exec failed\nError: Not Enough Memory to execute the game");
}

namespace {
// Closing audio from the audio thread would wait for that thread itself; a
// distinct code shows the step was taken.
void ForbiddenOffMainThread() { _exit(7); }
}  // namespace

TEST(MemoryPolicyDeathTest, SecondThreadEndsWithoutClosingAudio) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallStandIn(PrintLikeDesktop, nullptr);
        PlatformHooks hooks = CurrentPlatformHooks();
        hooks.CloseAudio = ForbiddenOffMainThread;
        hooks.QuitMedia = ForbiddenOffMainThread;
        hooks.ReturnToDeviceMenu = ForbiddenOffMainThread;
        SetPlatformHooks(hooks);
        std::thread audio([] {
          InjectAllocationFailures(1 << 30);
          MemAlloc(64);
        });
        audio.join();
        _exit(9);  // reached only when the thread came back
      },
      ::testing::ExitedWithCode(5), "\\[Error\\] Not Enough Memory to execute the game");
}

TEST(MemoryPolicyDeathTest, FailureInsideTheEndStillExits5) {
  EXPECT_EXIT(
      {
        PlatformHooks hooks = CurrentPlatformHooks();
        hooks.ShowFatalError = [](const char*, const char*) { MemAlloc(16); };
        SetPlatformHooks(hooks);
        InjectAllocationFailures(1 << 30);
        MemAlloc(64);
        _exit(9);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST(MemoryPolicyDeathTest, NewDuringShutdownNeverReturnsNull) {
  EXPECT_EXIT(
      {
        InstallStandIn(PrintLikeDesktop, nullptr);
        SetShuttingDown(true);
        InjectAllocationFailures(1 << 30);
        int* volatile object = new int(1);
        _exit(object ? 8 : 9);
      },
      ::testing::ExitedWithCode(5), "Not Enough Memory");
}
