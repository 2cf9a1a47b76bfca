// Script memory: the address space scripts live in, its bounds and its
// allocator.
#include "interpreter/script_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/interpreter/ResidentMemory.h"

namespace {

const uint32_t kSmallReservation = 16u << 20;

// A private space per test, given back at the end.
class ScriptMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(space.reserve(kSmallReservation)); }
    void TearDown() override { space.release(); }

    // Independent oracle of translate: every byte inside [first, limit).
    bool inside(uint64_t address, uint64_t length) const {
        return address >= script_first_address && address + length <= space.limit();
    }

    script_memory_t space;
};

TEST_F(ScriptMemoryTest, AddressZeroAndTheLowHoleAreNeverValid) {
    script_addr_t block = space.allocate(64);
    ASSERT_NE(block, 0u);
    EXPECT_GE(block, script_first_address);
    EXPECT_EQ(space.translate(0, 0), nullptr);
    EXPECT_EQ(space.translate(0, 1), nullptr);
    EXPECT_EQ(space.translate(1, 4), nullptr);
    EXPECT_EQ(space.translate(script_first_address - 1, 1), nullptr);
    EXPECT_EQ(space.translate(script_first_address - 4, 8), nullptr);
    EXPECT_FALSE(space.free(0));
    EXPECT_EQ(space.block_size(0), 0u);
}

TEST_F(ScriptMemoryTest, TranslateAcceptsTheLastBytesAndRefusesOneFurther) {
    script_addr_t block = space.allocate(100);
    ASSERT_NE(block, 0u);
    uint32_t end = space.limit();
    ASSERT_EQ(end, block + space.block_size(block));

    EXPECT_EQ(space.translate(end - 4, 4), space.base() + end - 4);
    EXPECT_EQ(space.translate(end - 3, 4), nullptr);
    EXPECT_EQ(space.translate(end - 1, 1), space.base() + end - 1);
    EXPECT_EQ(space.translate(end, 1), nullptr);
    EXPECT_EQ(space.translate(block, end - block), space.base() + block);
    EXPECT_EQ(space.translate(block, end - block + 1), nullptr);
}

TEST_F(ScriptMemoryTest, TranslateIsSafeForAnyAddressAndLength) {
    ASSERT_NE(space.allocate(5000), 0u);
    struct Case {
        uint32_t address;
        uint32_t length;
    };
    // Values that wrap in 32-bit arithmetic or lie far outside.
    const Case cases[] = {
        {0xFFFFFFFFu, 1},          {0xFFFFFFFFu, 0},          {0xFFFFFFF0u, 0x20},
        {script_first_address, 0xFFFFFFFFu}, {script_first_address + 8, 0xFFFFFFF8u},
        {0x80000000u, 4},          {kSmallReservation, 4},    {kSmallReservation - 4, 4},
        {space.limit(), 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(space.translate(c.address, c.length), nullptr)
            << c.address << " + " << c.length;

    std::mt19937 random(12345);
    for (int i = 0; i < 200000; ++i) {
        uint32_t address = random();
        uint32_t length = random() % 3 == 0 ? random() : random() % 64;
        if (i % 2)
            address = script_first_address + random() % (space.limit() + 64);
        void* native = space.translate(address, length);
        ASSERT_EQ(native != nullptr, inside(address, length)) << address << " + " << length;
        if (native) {
            ASSERT_EQ(native, space.base() + address);
        }
    }
}

TEST_F(ScriptMemoryTest, TranslateFailsBeforeAnyReservation) {
    script_memory_t empty;
    EXPECT_EQ(empty.translate(script_first_address, 0), nullptr);
    EXPECT_EQ(empty.translate(0xFFFFFFFFu, 0), nullptr);
    EXPECT_EQ(empty.address_of(&empty), 0u);
    EXPECT_FALSE(empty.free(script_first_address));
}

TEST_F(ScriptMemoryTest, AddressOfIsTheInverseOfTranslate) {
    script_addr_t block = space.allocate(32);
    ASSERT_NE(block, 0u);
    unsigned char* native = static_cast<unsigned char*>(space.translate(block, 32));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(space.address_of(native), block);
    EXPECT_EQ(space.address_of(native + 31, 1), block + 31);
    EXPECT_EQ(space.address_of(native + 32, 1), 0u);  // past the limit
    int host_local = 0;
    EXPECT_EQ(space.address_of(&host_local), 0u);
    EXPECT_EQ(space.address_of(space.base()), 0u);  // address 0
    EXPECT_TRUE(space.contains(native, 32));
}

TEST_F(ScriptMemoryTest, BlocksAreAlignedDistinctAndWritable) {
    std::vector<script_addr_t> blocks;
    const uint32_t sizes[] = {0, 1, 15, 16, 17, 100, 1024, 1025, 4096, 70000};
    for (uint32_t size : sizes) {
        script_addr_t block = space.allocate(size);
        ASSERT_NE(block, 0u) << size;
        EXPECT_EQ(block % script_block_alignment, 0u);
        EXPECT_GE(space.block_size(block), size == 0 ? 1u : size);
        void* native = space.translate(block, space.block_size(block));
        ASSERT_NE(native, nullptr);
        memset(native, static_cast<int>(blocks.size() + 1), space.block_size(block));
        blocks.push_back(block);
    }
    // No block overwrote another: each still holds its own fill byte.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char* bytes =
            static_cast<const unsigned char*>(space.translate(blocks[i], 1));
        for (uint32_t k = 0; k < space.block_size(blocks[i]); ++k)
            ASSERT_EQ(bytes[k], i + 1) << "block " << i << " byte " << k;
    }
    EXPECT_EQ(space.live_blocks(), blocks.size());
}

TEST_F(ScriptMemoryTest, FreeRefusesWhatIsNotALiveBlock) {
    script_addr_t block = space.allocate(48);
    ASSERT_NE(block, 0u);
    EXPECT_FALSE(space.free(block + 16));  // inside a block
    EXPECT_FALSE(space.free(0xFFFFFFF0u));
    EXPECT_TRUE(space.free(block));
    EXPECT_FALSE(space.free(block));  // twice
    EXPECT_EQ(space.live_blocks(), 0u);
    EXPECT_EQ(space.bytes_in_use(), 0u);
}

TEST_F(ScriptMemoryTest, AllocateZeroedClearsReusedMemory) {
    script_addr_t block = space.allocate(200);
    memset(space.translate(block, 200), 0xAB, 200);
    space.free(block);
    script_addr_t again = space.allocate_zeroed(200);
    ASSERT_NE(again, 0u);
    const unsigned char* bytes = static_cast<const unsigned char*>(space.translate(again, 200));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// Blocks above the small-block cache come back from the top of the space;
// bytes an earlier block covered there must be cleared, the never-used rest
// is zero from the system. Each case dirties `dirty` bytes, frees them (the
// top comes down, the pages stay) and asks for `wanted` zeroed bytes.
TEST_F(ScriptMemoryTest, AllocateZeroedClearsTheTopAfterItCameDown) {
    const struct {
        uint32_t dirty;
        uint32_t wanted;
    } cases[] = {{3000, 3000}, {3000, 9000}, {9000, 3000}, {200000, 70000}, {5000, 400000}};
    for (const auto& c : cases) {
        script_addr_t first = space.allocate(c.dirty);
        ASSERT_NE(first, 0u);
        memset(space.translate(first, c.dirty), 0xCD, c.dirty);
        ASSERT_TRUE(space.free(first));
        script_addr_t again = space.allocate_zeroed(c.wanted);
        ASSERT_EQ(again, first) << "taken from the same top";
        const unsigned char* bytes = static_cast<const unsigned char*>(space.translate(again, c.wanted));
        for (uint32_t i = 0; i < c.wanted; ++i)
            ASSERT_EQ(bytes[i], 0) << c.dirty << " " << c.wanted << " at " << i;
        ASSERT_TRUE(space.free(again));
    }
}

// A top that comes down by a megabyte or more gives its pages back to the
// machine, with whatever earlier, higher tops left above it (some came down
// by less, keeping their pages). Each sequence makes blocks at the top, fills
// them, frees them in its order; then a zeroed block as large as all of them
// must read zero everywhere.
TEST_F(ScriptMemoryTest, ATopThatCameDownByStepsReadsZeroWhenItRisesAgain) {
    const uint32_t mb = 1u << 20;
    const struct {
        std::vector<uint32_t> sizes;
        std::vector<int> free_order;  // indexes into sizes
    } cases[] = {
        {{3 * mb}, {0}},
        {{3 * mb + 5}, {0}},
        {{2 * mb, 500000}, {1, 0}},             // a small drop first, then a large one
        {{2 * mb + 100, 300000, 4000}, {2, 1, 0}},
        {{700000, 2 * mb}, {1, 0}},             // the large drop first
        {{100000, 200000}, {1, 0}},             // no drop large enough: pages stay
    };
    for (const auto& c : cases) {
        std::vector<script_addr_t> blocks;
        uint64_t total = 0;
        for (uint32_t size : c.sizes) {
            blocks.push_back(space.allocate(size));
            ASSERT_NE(blocks.back(), 0u);
            memset(space.translate(blocks.back(), size), 0xCD, size);
            total += size;
        }
        for (int index : c.free_order)
            ASSERT_TRUE(space.free(blocks[size_t(index)]));
        uint32_t wanted = uint32_t(total + 8192);
        script_addr_t again = space.allocate_zeroed(wanted);
        ASSERT_NE(again, 0u);
        const unsigned char* bytes = static_cast<const unsigned char*>(space.translate(again, wanted));
        for (uint32_t i = 0; i < wanted; ++i)
            ASSERT_EQ(bytes[i], 0) << c.sizes.size() << " blocks, byte " << i;
        ASSERT_TRUE(space.free(again));
    }
}

// Once given back, the pages cost nothing until written: a large zeroed
// block made again there is not cleared page by page.
TEST_F(ScriptMemoryTest, PagesGivenBackAreNotTouchedToZeroThemAgain) {
    const uint32_t size = 12u << 20;
    script_addr_t block = space.allocate(size);
    ASSERT_NE(block, 0u);
    memset(space.translate(block, size), 0xCD, size);
    ASSERT_TRUE(space.free(block));
    uint64_t before = resident_bytes();
    script_addr_t again = space.allocate_zeroed(size);
    ASSERT_NE(again, 0u);
    uint64_t after = resident_bytes();
    EXPECT_LT(after, before + size / 4) << "resident before " << before << " after " << after;
    const unsigned char* bytes = static_cast<const unsigned char*>(space.translate(again, size));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[size - 1], 0);
}

// A large freed block below the top keeps its pages; made again as a zeroed
// block (a large global array, say), it reads zero from its first byte to its
// last without its pages being written one by one: they are given back and
// hold no memory until the script writes them. The blocks start and end
// inside pages, so the partial pages at both ends are cleared too.
TEST_F(ScriptMemoryTest, ALargeZeroedBlockBelowTheTopIsClearedWithoutTouchingItsPages) {
    const uint32_t sizes[] = {(1u << 20) + 5, (8u << 20) + 100};
    for (uint32_t size : sizes) {
        space.release();
        ASSERT_TRUE(space.reserve(kSmallReservation));
        script_addr_t offset = space.allocate(100);  // the large block starts inside a page
        script_addr_t block = space.allocate(size);
        script_addr_t above = space.allocate(100);   // keeps the top above the large block
        ASSERT_TRUE(offset && block && above);
        ASSERT_NE(block % 4096, 0u);
        ASSERT_GT(above, block);
        memset(space.translate(block, size), 0xCD, size);
        ASSERT_TRUE(space.free(block));
        uint64_t before = resident_bytes();
        script_addr_t again = space.allocate_zeroed(size);
        ASSERT_EQ(again, block) << "made again where it was";
        uint64_t after = resident_bytes();
        EXPECT_LT(after + size / 2, before) << size << ": resident before " << before << " after " << after;
        const unsigned char* bytes = static_cast<const unsigned char*>(space.translate(again, size));
        for (uint32_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], 0) << size << " at " << i;
    }
}

TEST_F(ScriptMemoryTest, FreedLargeBlocksCoalesceAndLowerTheTop) {
    uint32_t start = space.limit();
    script_addr_t a = space.allocate(5000);
    script_addr_t b = space.allocate(7000);
    script_addr_t c = space.allocate(9000);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(space.free(b));
    EXPECT_TRUE(space.free(a));
    // a and b merged: a block larger than either alone fits in their place.
    script_addr_t merged = space.allocate(11000);
    EXPECT_EQ(merged, a);
    EXPECT_TRUE(space.free(merged));
    EXPECT_TRUE(space.free(c));
    EXPECT_EQ(space.limit(), start);
    // Stale addresses above the lowered top no longer translate.
    EXPECT_EQ(space.translate(c, 4), nullptr);
}

TEST_F(ScriptMemoryTest, ResizeKeepsContentsWhetherItGrowsInPlaceOrMoves) {
    script_addr_t a = space.allocate(2000);
    ASSERT_NE(a, 0u);
    unsigned char* bytes = static_cast<unsigned char*>(space.translate(a, 2000));
    for (int i = 0; i < 2000; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);

    script_addr_t grown = space.resize(a, 6000);  // at the top: grows in place
    EXPECT_EQ(grown, a);
    script_addr_t blocker = space.allocate(64);
    script_addr_t moved = space.resize(grown, 60000);  // must move now
    ASSERT_NE(moved, 0u);
    EXPECT_NE(moved, a);
    const unsigned char* after = static_cast<const unsigned char*>(space.translate(moved, 2000));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(after[i], static_cast<unsigned char>(i * 7)) << i;
    EXPECT_EQ(space.block_size(a), 0u);  // the old place is free

    script_addr_t shrunk = space.resize(moved, 1500);
    EXPECT_EQ(shrunk, moved);
    EXPECT_GE(space.block_size(shrunk), 1500u);
    EXPECT_LT(space.block_size(shrunk), 60000u);
    uint64_t in_use = space.bytes_in_use();
    EXPECT_EQ(space.resize(shrunk, 40), shrunk);  // large to small: the tail goes back
    EXPECT_EQ(space.block_size(shrunk), 48u);
    EXPECT_EQ(space.bytes_in_use(), in_use - 1504 + 48);
    EXPECT_EQ(space.limit(), shrunk + 48);  // it was the top block: the top came down
    EXPECT_EQ(space.resize(blocker + 16, 10), 0u);  // not a block
    EXPECT_NE(space.resize(0, 10), 0u);              // 0 allocates
}

TEST_F(ScriptMemoryTest, ExhaustionFailsCleanlyAndKeepsTheOldBlock) {
    script_memory_t tiny;
    ASSERT_TRUE(tiny.reserve(1u << 20));
    script_addr_t block = tiny.allocate(4000);
    ASSERT_NE(block, 0u);
    memset(tiny.translate(block, 4000), 0x5A, 4000);
    EXPECT_EQ(tiny.allocate(2u << 20), 0u);
    EXPECT_EQ(tiny.allocate(0xFFFFFFFFu), 0u);
    EXPECT_EQ(tiny.allocate((1u << 20) - 4096), 0u);  // fits the reservation, not what is left
    EXPECT_EQ(tiny.resize(block, 2u << 20), 0u);
    ASSERT_EQ(tiny.block_size(block), 4000u);
    const unsigned char* bytes = static_cast<const unsigned char*>(tiny.translate(block, 4000));
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[3999], 0x5A);
    // What is left is still usable.
    EXPECT_NE(tiny.allocate(100000), 0u);
    tiny.release();
}

TEST_F(ScriptMemoryTest, ReservationIsBoundedAndMadeOnce) {
    EXPECT_FALSE(space.reserve(kSmallReservation));  // already reserved
    script_memory_t huge;
    ASSERT_TRUE(huge.reserve(0xFFFFFFFFu));
    EXPECT_LE(huge.reservation(), script_max_reservation);
    // The unsafe pointers' end (0xFFFFFFFF) is never a valid address.
    EXPECT_EQ(huge.translate(0xFFFFFFFEu, 1), nullptr);
    huge.release();
}

TEST_F(ScriptMemoryTest, TheSpaceNeverMovesAsItGrows) {
    unsigned char* base = space.base();
    script_addr_t first = space.allocate(16);
    void* first_native = space.translate(first, 16);
    std::vector<script_addr_t> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(space.allocate(20000));  // past several commit steps
    EXPECT_EQ(space.base(), base);
    EXPECT_EQ(space.translate(first, 16), first_native);
}

// Random allocate/resize/free against a model of every block's contents.
TEST_F(ScriptMemoryTest, RandomUseNeverMixesBlocks) {
    std::mt19937 random(7);
    std::map<script_addr_t, std::pair<uint32_t, unsigned char>> model;  // size, fill
    auto fill = [&](script_addr_t block, uint32_t size, unsigned char value) {
        memset(space.translate(block, size), value, size);
        model[block] = {size, value};
    };
    for (int step = 0; step < 4000; ++step) {
        int action = random() % 3;
        uint32_t size = random() % 3 ? random() % 300 : random() % 40000;
        if (action == 0 || model.empty()) {
            script_addr_t block = space.allocate(size);
            ASSERT_NE(block, 0u);
            ASSERT_EQ(model.count(block), 0u);
            fill(block, size, static_cast<unsigned char>(random()));
        } else {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            script_addr_t block = it->first;
            auto entry = it->second;
            const unsigned char* bytes =
                static_cast<const unsigned char*>(space.translate(block, entry.first));
            ASSERT_TRUE(entry.first == 0 || bytes != nullptr);
            for (uint32_t k = 0; k < entry.first; ++k)
                ASSERT_EQ(bytes[k], entry.second) << "step " << step;
            model.erase(it);
            if (action == 1) {
                ASSERT_TRUE(space.free(block));
            } else {
                script_addr_t moved = space.resize(block, size);
                ASSERT_NE(moved, 0u);
                const unsigned char* kept =
                    static_cast<const unsigned char*>(space.translate(moved, 1));
                for (uint32_t k = 0; k < std::min(size, entry.first); ++k)
                    ASSERT_EQ(kept[k], entry.second) << "step " << step;
                fill(moved, size, static_cast<unsigned char>(random()));
            }
        }
    }
    EXPECT_EQ(space.live_blocks(), model.size());
}

// Liveness against a model that knows which byte belongs to which live block
// (by the capacities block_size reports): random allocations, frees and
// resizes, then random ranges asked both ways.
TEST_F(ScriptMemoryTest, LivenessFollowsBlocksThroughFreesAndResizes) {
    std::mt19937 random(11);
    std::map<script_addr_t, uint32_t> live;  // address -> capacity
    auto byte_live = [&](uint64_t address) {
        auto it = live.upper_bound(script_addr_t(address));
        if (it == live.begin())
            return false;
        --it;
        return address < uint64_t(it->first) + it->second;
    };
    for (int step = 0; step < 3000; ++step) {
        int action = random() % 3;
        uint32_t size = random() % 4 ? random() % 200 : random() % 5000;
        if (action == 0 || live.empty()) {
            script_addr_t block = space.allocate(size);
            ASSERT_NE(block, 0u);
            live[block] = space.block_size(block);
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            script_addr_t block = it->first;
            live.erase(it);
            if (action == 1) {
                ASSERT_TRUE(space.free(block));
            } else {
                script_addr_t moved = space.resize(block, size);
                ASSERT_NE(moved, 0u);
                live[moved] = space.block_size(moved);
            }
        }
        if (step % 10)
            continue;
        for (int probe = 0; probe < 40; ++probe) {
            uint32_t span = space.limit() - script_first_address + 64;
            uint32_t address = script_first_address - 32 + random() % span;
            uint32_t length = 1 + random() % (random() % 4 ? 16 : 600);
            bool expected = true;
            for (uint64_t k = address; k < uint64_t(address) + length && expected; ++k)
                expected = byte_live(k);
            ASSERT_EQ(space.is_live(address, length), expected)
                << "step " << step << " address " << address << " length " << length;
            uint32_t reach = 0;
            while (reach < length && byte_live(uint64_t(address) + reach))
                reach++;
            ASSERT_EQ(space.live_extent(address, length), reach)
                << "step " << step << " address " << address << " length " << length;
        }
    }
}

TEST_F(ScriptMemoryTest, FreedBlockIsNotLiveUntilReused) {
    script_addr_t a = space.allocate(32);
    script_addr_t b = space.allocate(32);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(space.is_live(a, 32));
    EXPECT_TRUE(space.is_live(a + 28, 8));  // across the boundary into b
    ASSERT_TRUE(space.free(a));
    EXPECT_FALSE(space.is_live(a, 1));
    EXPECT_FALSE(space.is_live(a + 28, 8));
    EXPECT_EQ(space.live_extent(a, 32), 0u);
    EXPECT_TRUE(space.is_live(b, 4));
    EXPECT_EQ(space.translate(a, 4) != nullptr, true);  // still inside the space
    script_addr_t again = space.allocate(32);
    EXPECT_EQ(again, a);  // the same size takes the freed block back
    EXPECT_TRUE(space.is_live(a, 32));
}

// How many blocks of `size` bytes an empty space of `reservation` bytes
// holds, worked from the rule the space promises: each block takes its size
// rounded up to 16 bytes, and the top, its live map (one bit per 16 bytes)
// and 147 bytes of bookkeeping per block must fit in the reservation less
// the sixteenth left to the host.
uint64_t blocks_that_fit(uint64_t reservation, uint64_t size) {
    uint64_t capacity = (std::max<uint64_t>(size, 1) + 15) / 16 * 16;
    uint64_t count = 0;
    for (;;) {
        uint64_t top = script_first_address + (count + 1) * capacity;
        if (top + top / 128 + (count + 1) * 147 > reservation - reservation / 16)
            return count;
        ++count;
    }
}

// Blocks of `size` until the space says no; all of them freed again.
uint64_t count_then_free(script_memory_t& space, uint32_t size) {
    std::vector<script_addr_t> blocks;
    for (script_addr_t block; (block = space.allocate(size)) != 0;)
        blocks.push_back(block);
    for (script_addr_t block : blocks)
        EXPECT_TRUE(space.free(block));
    return blocks.size();
}

enum free_order_t { newest_first, oldest_first, shuffled, all_but_the_last };

// Freed memory serves every size again: the small-blocks-then-one-size
// sequences of a script that builds a long list, frees it and then needs
// arrays. After the free, at least 95% of what fitted on an empty space fits.
TEST(ScriptMemoryReuseTest, FreedSmallBlocksServeEverySize) {
    const uint32_t reservation = 16u << 20;
    const uint32_t sizes[] = {0, 16, 24, 48, 1000, 1024, 1040, 4096, 100000, 1u << 20};
    const struct {
        const char* name;
        uint32_t small_size;
        uint32_t small_share;  // percent of what fits, 100: until the space says no
        free_order_t order;
    } sequences[] = {
        {"16-byte blocks to the limit, list order", 16, 100, newest_first},
        {"16-byte blocks to the limit, oldest first", 16, 100, oldest_first},
        {"48-byte blocks to the limit, shuffled", 48, 100, shuffled},
        {"1024-byte blocks to the limit, list order", 1024, 100, newest_first},
        {"16-byte blocks to half the limit, list order", 16, 50, newest_first},
        {"16-byte blocks to the limit, the last one kept", 16, 100, all_but_the_last},
    };
    std::mt19937 random(65);
    for (const auto& sequence : sequences) {
        for (uint32_t size : sizes) {
            SCOPED_TRACE(std::string(sequence.name) + ", then blocks of " + std::to_string(size));
            script_memory_t space;
            ASSERT_TRUE(space.reserve(reservation));
            uint64_t model = blocks_that_fit(reservation, size);
            EXPECT_EQ(count_then_free(space, size), model);
            uint64_t wanted = blocks_that_fit(reservation, sequence.small_size) * sequence.small_share / 100;
            std::vector<script_addr_t> list;
            for (script_addr_t block; list.size() < wanted && (block = space.allocate(sequence.small_size)) != 0;)
                list.push_back(block);
            ASSERT_GE(list.size(), wanted * 99 / 100);
            script_addr_t kept = 0;
            if (sequence.order == newest_first)
                std::reverse(list.begin(), list.end());
            else if (sequence.order == shuffled)
                std::shuffle(list.begin(), list.end(), random);
            else if (sequence.order == all_but_the_last) {
                kept = list.back();
                list.pop_back();
            }
            for (script_addr_t block : list)
                ASSERT_TRUE(space.free(block));
            uint64_t after = count_then_free(space, size);
            EXPECT_GE(after * 100, model * 95) << "before " << model << ", after " << after;
            // The blocks of the second round never overlapped the kept one.
            if (kept) {
                EXPECT_EQ(space.block_size(kept), 16u);
            }
            space.release();
        }
    }
}

TEST(ScriptHostVariableTest, HostVariablesAreZeroedAndReachableByAddress) {
    script_addr_t address = 0;
    double* value = static_cast<double*>(script_bind_host_variable(sizeof(double), &address));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(address, 0u);
    EXPECT_EQ(*value, 0.0);
    *value = 2.5;
    // A script reading the bound address sees what the engine wrote.
    double seen;
    void* native = script_translate(address, sizeof seen);
    ASSERT_EQ(native, value);
    memcpy(&seen, native, sizeof seen);
    EXPECT_EQ(seen, 2.5);
    EXPECT_EQ(script_address_of(value), address);
    script_release_host_variable(address);
    EXPECT_FALSE(script_memory().is_block(address));
}

}  // namespace
