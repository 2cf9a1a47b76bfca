// Tracked script blocks freed are memory again: after a script fills script
// memory with small blocks and frees them, large blocks fit as before, and
// the host's own tables shrink with them, so that script memory still costs
// the host no more than its reservation.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <vector>

#include "interpreter/script_memory.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TVK_REUSE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_REUSE_UNDER_ASAN 1
#endif
#endif

// Small enough to fill in a moment. Each test runs in a process of its own
// (ctest), so it can choose the global space's size before anything uses it.
const uint32_t kReservation = 32u << 20;

// Bytes the C allocator has handed out and not had back (mapped blocks too).
uint64_t host_bytes_in_use() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class TrackedMemoryReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!script_memory().is_reserved()) {
            ASSERT_TRUE(script_memory().reserve(kReservation));
        }
        if (script_memory().reservation() != kReservation)
            GTEST_SKIP() << "script memory was reserved by an earlier test of this process";
        // Room for every block at once, so that the lists' own growth does
        // not count as the host's bookkeeping.
        small.reserve(kReservation / 16);
        large.reserve(kReservation / 16);
    }

    static void fill(std::vector<void*>& blocks, size_t size) {
        for (void* block; (block = tracked_script_malloc("", 0, size)) != nullptr;)
            blocks.push_back(block);
    }
    static void free_all(std::vector<void*>& blocks) {
        for (void* block : blocks)
            ASSERT_EQ(tracked_script_free("", 0, block), 1);
        blocks.clear();
    }

    std::vector<void*> small;
    std::vector<void*> large;
};

// What script memory costs the host while it is full of large blocks: the
// top of the space, its live map and what the C allocator holds for the
// bookkeeping. It must stay within the reservation, whatever came before.
TEST_F(TrackedMemoryReuseTest, LargeBlocksFitAsBeforeOnceSmallOnesAreFreed) {
    const size_t sizes[] = {1000, 100000, 1u << 20};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        uint64_t host_before = host_bytes_in_use();
        fill(large, size);
        size_t before = large.size();
        ASSERT_GT(before, 0u);
        free_all(large);
        fill(small, 16);
        ASSERT_GT(small.size() * (16 + 147), uint64_t(kReservation) * 9 / 10);
        free_all(small);
        fill(large, size);
        EXPECT_GE(large.size() * 100, before * 95) << "before " << before << ", after " << large.size();
#ifndef TVK_REUSE_UNDER_ASAN
        // (The address sanitizer's allocator keeps freed memory for itself.)
        uint64_t top = script_memory().limit();
        uint64_t host_bookkeeping = host_bytes_in_use() - std::min(host_before, host_bytes_in_use());
        EXPECT_LE(top + top / 128 + host_bookkeeping, uint64_t(kReservation))
            << "top " << top << ", bookkeeping " << host_bookkeeping;
#endif
        free_all(large);
    }
}

// A resize that finds room only after the space reclaimed (its tables, the
// record of the resized block among them, shrank meanwhile) keeps the record
// of the block it moves.
TEST_F(TrackedMemoryReuseTest, AResizeThatMakesTheSpaceReclaimKeepsItsRecord) {
    uint32_t live_at_start = tracked_live_blocks();
    fill(small, 16);
    ASSERT_GT(small.size(), 100000u);
    void* kept = small.front();
    memset(kept, 0x5A, 16);
    small.erase(small.begin());
    free_all(small);
    const size_t grown = 8u << 20;
    void* moved = tracked_script_realloc("", 0, kept, grown);
    ASSERT_NE(moved, nullptr);
    const tracked_block_t* record = tracked_record_of(moved);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, grown);
    EXPECT_EQ(static_cast<const unsigned char*>(moved)[15], 0x5A);
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 1);
    EXPECT_EQ(tracked_script_free("", 0, moved), 1);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

}  // namespace
