// Tracked memory: the block table, roll-back, leak listing and the
// game-memory ceiling.
#include "interpreter/tracked_memory.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/MemoryPolicy.h"

using namespace interp;

namespace {

// Every message the tracked-memory reporter sends, fully formatted; SetUp clears it before each
// test.
std::vector<std::string> reported;
// Answered by query_game_mode; tests set it to 1 to turn the game-memory ceiling on.
int game_mode = 0;

// Formats printf-style into a 2048-byte buffer, so longer messages are cut by vsnprintf before
// they are stored.
void capture_error(const char* format, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    reported.push_back(text);
}

int query_game_mode() {
    return game_mode;
}

// Checks that tracked allocation hands out zeroed bytes.
bool all_zero(const void* block, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}

class TrackedMemoryTest : public ::testing::Test {
protected:
    // Other tests in this process may leave blocks behind, so each test compares against the item
    // number, live count and byte total read here rather than against fixed values.
    void SetUp() override {
        reported.clear();
        game_mode = 0;
        set_tracked_error_reporter(capture_error);
        set_tracked_game_mode_query(query_game_mode);
        first_item = next_item_number();
        live_at_start = tracked_live_blocks();
        total_at_start = tracked_total_bytes();
    }
    void TearDown() override {
        // Free whatever a test left, marks included: all but the kept
        // blocks in one walk of the table, then item by item (a walk each,
        // so only when a test kept blocks: tens of thousands of items took
        // the model test seconds of walks, most of its time).
        free_items_between(first_item, next_item_number());
        // A block still live after the roll-back was kept by a mark; freeing every item one by one
        // removes it.
        if (tracked_live_blocks() > live_at_start)
            for (uint32_t item = first_item; item < next_item_number(); ++item)
                free_item(item);
        set_tracked_game_mode_query(nullptr);
        set_tracked_error_reporter(nullptr);
        // Tests lower the ceiling, so it goes back to the default for the next one.
        tvkMaxGameMem = tvk_default_max_game_mem;
    }

    // First item number this test may issue; TearDown frees from here to the current next number.
    uint32_t first_item = 0;
    uint32_t live_at_start = 0;
    uint64_t total_at_start = 0;
};

TEST_F(TrackedMemoryTest, AllocationIsZeroedRecordedAndCounted) {
    void* native = tracked_malloc("", 10, 40);
    void* script = tracked_script_malloc("", 11, 24);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(all_zero(native, 40));
    EXPECT_TRUE(all_zero(script, 24));
    // Both kinds of block count in one total: 40 + 24 = 64 bytes.
    EXPECT_EQ(tracked_total_bytes(), total_at_start + 64);
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 2);

    const tracked_block_t* record = tracked_record_of(native);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, 40u);
    EXPECT_EQ(record->line, 10);
    EXPECT_EQ(record->mark, 0);
    EXPECT_EQ(record->item, first_item);
    EXPECT_FALSE(record->in_script);
    // Items are numbered in allocation order, across native and script blocks alike.
    EXPECT_EQ(tracked_record_of(script)->item, first_item + 1);
    EXPECT_TRUE(tracked_record_of(script)->in_script);
    // The script block is reachable by a script address, the native one not.
    EXPECT_NE(script_address_of(script, 24), 0u);
    EXPECT_EQ(script_address_of(native), 0u);
    EXPECT_GE(find_tracked_block(native), 0);

    tracked_free("", 12, native);
    tracked_free("", 13, script);
    EXPECT_EQ(tracked_total_bytes(), total_at_start);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
    EXPECT_EQ(find_tracked_block(native), -1);
    EXPECT_EQ(next_item_number(), first_item + 2);  // never lowered
}

TEST_F(TrackedMemoryTest, CeilingRefusesTheRequestThatCrossesItInGameMode) {
    game_mode = 1;
    // With the ceiling 100 bytes above the total, 60 fits (total + 60 ≤ ceiling), but the
    // following 50 makes total + 110, which crosses it.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 100);
    void* first = tracked_script_malloc("", 1, 60);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tracked_record_of(first)->size, 60u);
    EXPECT_TRUE(reported.empty());

    uint64_t total_before = tracked_total_bytes();
    void* second = tracked_script_malloc("", 2, 50);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(reported.size(), 1u);
    char expected[256];
    // The message names the total the ceiling would need: the total before the request plus the 50
    // bytes asked for.
    snprintf(expected, sizeof expected,
             "Attempt to access 50 bytes.\n    If is correct, set the variable "
             "tvkMaxGameMem=%lu or more\n    in an action before the allocation",
             static_cast<unsigned long>(total_before + 50));
    EXPECT_EQ(reported[0], expected);
    // The refused request is not answered with null: a 4-byte zeroed block comes back and the
    // record shows 4.
    EXPECT_EQ(tracked_record_of(second)->size, 4u);
    EXPECT_EQ(tracked_last_request_size(), 4u);
    EXPECT_TRUE(all_zero(second, 4));
    // The 4-byte block takes one alignment unit in script memory.
    EXPECT_EQ(script_memory().block_size(script_address_of(second)), script_block_alignment);
}

TEST_F(TrackedMemoryTest, CeilingAllowsARequestThatReachesItExactly) {
    game_mode = 1;
    // Total + 64 equals the ceiling, which is allowed; one byte more then crosses it and is cut to
    // 4.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 64);
    void* block = tracked_script_malloc("", 1, 64);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tracked_record_of(block)->size, 64u);
    void* over = tracked_script_malloc("", 2, 1);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(tracked_record_of(over)->size, 4u);
}

TEST_F(TrackedMemoryTest, NoCeilingOutsideGameMode) {
    // Same numbers as the game-mode test, but game_mode is 0, so both 60 and 50 pass unreported.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 100);
    void* first = tracked_script_malloc("", 1, 60);
    void* second = tracked_script_malloc("", 2, 50);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tracked_record_of(first)->size, 60u);
    EXPECT_EQ(tracked_record_of(second)->size, 50u);
}

TEST_F(TrackedMemoryTest, InterpreterBlocksAreCountedButNeverCutByTheCeiling) {
    game_mode = 1;
    // A ceiling only 10 bytes above the total: native and exempt script blocks pass it, yet the
    // total still rises by 2000.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 10);
    void* native = tracked_malloc("", 1, 1000);
    void* exempt = tracked_script_malloc_exempt("", 2, 1000);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tracked_record_of(native)->size, 1000u);
    EXPECT_EQ(tracked_record_of(exempt)->size, 1000u);
    EXPECT_EQ(tracked_total_bytes(), total_at_start + 2000);
    // Growing them is not cut either.
    native = tracked_realloc("", 3, native, 5000);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tracked_record_of(native)->size, 5000u);
}

TEST_F(TrackedMemoryTest, ResizeCountsTheWholeNewSizeAgainstTheCeiling) {
    void* block = tracked_script_malloc("", 1, 100);
    game_mode = 1;
    // Room for 110 more bytes: growing to 120 would fit a total that had
    // dropped the old 100, but the old size still counts.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 110);
    void* grown = tracked_realloc("", 2, block, 120);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Attempt to access 120 bytes."), std::string::npos);
    EXPECT_EQ(tracked_record_of(grown)->size, 4u);
    // With room enough, the 4-byte block grows to 120 without a new report.
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 1000);
    void* again = tracked_realloc("", 3, grown, 120);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(tracked_record_of(again)->size, 120u);
}

TEST_F(TrackedMemoryTest, ScriptsRaiseTheCeilingThroughItsBoundAddress) {
    game_mode = 1;
    tvkMaxGameMem = static_cast<uint32_t>(tracked_total_bytes() + 8);
    // The ceiling is bound to a cell in script memory, so scripts can read and write it at this
    // address.
    script_addr_t address = tvkMaxGameMem.script_address();
    ASSERT_NE(address, 0u);
    void* cell = script_translate(address, 4);
    ASSERT_EQ(cell, tvkMaxGameMem.cell());
    // What a script's "tvkMaxGameMem = ..." does: a 4-byte store at the address.
    uint32_t raised = static_cast<uint32_t>(tracked_total_bytes() + 100000);
    // A store through the cell is seen at once by the ceiling value the allocator reads.
    memcpy(cell, &raised, sizeof raised);
    EXPECT_EQ(static_cast<uint32_t>(tvkMaxGameMem), raised);
    void* block = tracked_script_malloc("", 1, 50000);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tracked_record_of(block)->size, 50000u);
}

TEST_F(TrackedMemoryTest, CeilingStartsAt128MegaBytes) {
    // 128 × 1048576 = 134217728 bytes.
    EXPECT_EQ(tvk_default_max_game_mem, 134217728u);
    EXPECT_EQ(static_cast<uint32_t>(tvkMaxGameMem), 134217728u);
}

TEST_F(TrackedMemoryTest, OversizedCountsNeitherWrapNorPass) {
    // SIZE_MAX / 2 times 4 does not fit in size_t; the product is refused instead of wrapping to a
    // small size.
    EXPECT_EQ(tracked_calloc("", 1, SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(tracked_script_calloc("", 2, SIZE_MAX / 2, 4), nullptr);  // no ceiling: refused
    game_mode = 1;
    // 0x10000 × 0x10001 = 4295032832 bytes, beyond 32 bits; in game mode this crosses the ceiling
    // and is cut to a 4-byte block with one report.
    void* cut = tracked_script_calloc("", 3, 0x10000, 0x10001);  // > 4 GiB in 64 bits
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(tracked_record_of(cut)->size, 4u);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 1);
}

TEST_F(TrackedMemoryTest, FreeingAnUntrackedNativeAddressLeavesTheCountersAlone) {
    // Memory from MemAlloc has no record in the tracked table.
    void* plain = MemAlloc(32);
    uint32_t live = tracked_live_blocks();
    uint64_t total = tracked_total_bytes();
    tracked_free("", 1, plain);  // handed to MemFree: a leak check would see it otherwise
    EXPECT_EQ(tracked_live_blocks(), live);
    EXPECT_EQ(tracked_total_bytes(), total);
}

TEST_F(TrackedMemoryTest, ForgedScriptAddressesAreNeverFreed) {
    void* block = tracked_script_malloc("", 1, 64);
    // Sixteen bytes into a live script block: a script address, but not where a block begins.
    unsigned char* inside = static_cast<unsigned char*>(block) + 16;
    tracked_free("", 2, inside);  // not a block start: refused
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 1);
    script_addr_t host = 0;
    // A host variable occupies a block of script memory at host without being a tracked block.
    void* variable = script_bind_host_variable(16, &host);
    tracked_free("", 3, variable);  // engine storage, not the script's
    EXPECT_TRUE(script_memory().is_block(host));
    // Resizing either address answers null and leaves the host variable's block in place.
    EXPECT_EQ(tracked_realloc("", 4, inside, 128), nullptr);
    EXPECT_EQ(tracked_realloc("", 5, variable, 128), nullptr);
    EXPECT_TRUE(script_memory().is_block(host));
    script_release_host_variable(host);
}

TEST_F(TrackedMemoryTest, ScriptLibraryFreesOnlyBlocksScriptsOwn) {
    void* owned = tracked_script_malloc("", 1, 32);
    void* interpreter_cells = tracked_script_malloc_exempt("", 2, 32);
    void* native = tracked_malloc("", 3, 32);
    script_addr_t host = 0;
    void* variable = script_bind_host_variable(8, &host);
    // Exempt, native, host-variable and interior addresses: all fail the ownership check, the free
    // and the resize alike.
    for (void* refused : {interpreter_cells, native, variable,
                          static_cast<void*>(static_cast<char*>(owned) + 16)}) {
        EXPECT_EQ(tracked_script_owned(refused), 0);
        EXPECT_EQ(tracked_script_free("", 4, refused), 0);
        EXPECT_EQ(tracked_script_realloc("", 5, refused, 64), nullptr);
    }
    EXPECT_EQ(tracked_script_free("", 4, nullptr), 0);
    EXPECT_EQ(tracked_record_of(interpreter_cells)->size, 32u);
    EXPECT_EQ(tracked_record_of(native)->size, 32u);
    EXPECT_TRUE(script_memory().is_block(host));
    // The owned block, the exempt one and the native one are counted; the host variable is not.
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 3);

    EXPECT_EQ(tracked_script_owned(owned), 1);
    // A block scripts own stays owned after it grows, and the script library can free it.
    void* grown = tracked_script_realloc("", 6, owned, 2000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(tracked_script_owned(grown), 1);
    EXPECT_EQ(tracked_script_free("", 7, grown), 1);
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 2);
    script_release_host_variable(host);
}

TEST_F(TrackedMemoryTest, ResizeToZeroFreesAndNullResizeAllocates) {
    void* block = tracked_malloc("", 1, 48);
    // A new size of zero frees the block and answers null; both counters return to their starting
    // values.
    EXPECT_EQ(tracked_realloc("", 2, block, 0), nullptr);
    EXPECT_EQ(find_tracked_block(block), -1);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
    EXPECT_EQ(tracked_total_bytes(), total_at_start);

    // A null pointer makes resize allocate, and which function was called decides whether the new
    // block lives in script memory.
    void* fresh = tracked_realloc("", 3, nullptr, 20);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(tracked_record_of(fresh)->in_script);
    void* script = tracked_script_realloc("", 4, nullptr, 20);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(tracked_record_of(script)->in_script);
    EXPECT_EQ(tracked_total_bytes(), total_at_start + 40);
}

// Grows a block until it lands in another bucket, then checks the record
// kept its item number, its mark and the contents.
TEST_F(TrackedMemoryTest, ResizeKeepsItemAndMarkWhenTheBlockChangesBucket) {
    // Runs once for a native block and once for a script block.
    for (int in_script = 0; in_script < 2; ++in_script) {
        void* block = in_script ? tracked_script_malloc("", 1, 16) : tracked_malloc("", 1, 16);
        memcpy(block, "tracked", 8);
        ASSERT_EQ(set_block_mark("", 2, block, tracked_mark_keep), 1);
        uint32_t item = tracked_record_of(block)->item;
        uint32_t live = tracked_live_blocks();
        bool changed_bucket = false;
        // Doubles the size from 32 bytes up to 4 MiB, stopping when the block's address falls in
        // another bucket.
        for (size_t size = 32; size < (1u << 22) && !changed_bucket; size *= 2) {
            // A record's bucket is its block address modulo tracked_bucket_count.
            uintptr_t old_bucket = reinterpret_cast<uintptr_t>(block) % tracked_bucket_count;
            block = tracked_realloc("", 3, block, size);
            ASSERT_NE(block, nullptr);
            changed_bucket =
                reinterpret_cast<uintptr_t>(block) % tracked_bucket_count != old_bucket;
            const tracked_block_t* record = tracked_record_of(block);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->item, item);
            EXPECT_EQ(record->mark, tracked_mark_keep);
            EXPECT_EQ(record->size, size);
            EXPECT_EQ(tracked_live_blocks(), live);
            EXPECT_STREQ(static_cast<const char*>(block), "tracked");
        }
        EXPECT_TRUE(changed_bucket);
        // The mark is found by item number too, after the record moved.
        EXPECT_EQ(block_mark_of_item(item), tracked_mark_keep);
        tracked_free("", 4, block);
    }
}

// Only items numbered from mark up to limit are freed: a, kept and c; older lies before, newer
// after.
TEST_F(TrackedMemoryTest, RollBackFreesTheNewerItemsExceptKeptOnes) {
    void* older = tracked_malloc("", 1, 8);
    uint32_t mark = next_item_number();
    void* a = tracked_malloc("", 2, 8);
    void* kept = tracked_script_malloc("", 3, 8);
    void* c = tracked_script_malloc("", 4, 8);
    ASSERT_EQ(set_block_mark("", 5, kept, tracked_mark_keep), 1);
    uint32_t limit = next_item_number();
    void* newer = tracked_malloc("", 6, 8);

    free_items_between(mark, limit);
    EXPECT_EQ(find_tracked_block(a), -1);
    EXPECT_EQ(find_tracked_block(c), -1);
    EXPECT_GE(find_tracked_block(kept), 0);
    EXPECT_GE(find_tracked_block(older), 0);
    EXPECT_GE(find_tracked_block(newer), 0);
    // Older, kept and newer remain, 8 bytes each: 24 bytes.
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 3);
    EXPECT_EQ(tracked_total_bytes(), total_at_start + 24);
    // The freed script block is really gone from script memory.
    EXPECT_FALSE(script_memory().is_block(script_address_of(c)));
}

TEST_F(TrackedMemoryTest, HostVariablesSurviveRollBack) {
    // Item numbers taken before the host variable exists, so the roll-back covers its time.
    uint32_t mark = next_item_number();
    script_addr_t address = 0;
    int* variable = static_cast<int*>(script_bind_host_variable(sizeof(int), &address));
    *variable = 42;
    tracked_script_malloc("", 1, 8);
    free_items_between(mark, next_item_number());
    EXPECT_TRUE(script_memory().is_block(address));
    // The value stored before the roll-back is still there.
    EXPECT_EQ(*static_cast<int*>(script_translate(address, 4)), 42);
    script_release_host_variable(address);
}

TEST_F(TrackedMemoryTest, MarksAndItemLookups) {
    void* block = tracked_malloc("", 1, 8);
    uint32_t item = tracked_record_of(block)->item;
    EXPECT_EQ(block_mark_of_item(item), 0);
    // Returns 1 for a tracked block and 0 for a stack address or null, changing nothing then.
    EXPECT_EQ(set_block_mark("", 2, block, 9), 1);
    EXPECT_EQ(block_mark_of_item(item), 9);
    int local = 0;
    EXPECT_EQ(set_block_mark("", 3, &local, 9), 0);
    EXPECT_EQ(set_block_mark("", 3, nullptr, 9), 0);
    EXPECT_EQ(find_tracked_block(nullptr), -1);
    tracked_free("", 4, block);
    // A freed item's number, like one never issued, answers -1.
    EXPECT_EQ(block_mark_of_item(item), -1);  // the freed slot
    EXPECT_EQ(block_mark_of_item(0xFFFFFFF0u), -1);
}

TEST_F(TrackedMemoryTest, FreeByMarkAndByItem) {
    void* a = tracked_malloc("", 1, 8);
    void* b = tracked_malloc("", 2, 8);
    void* c = tracked_script_malloc("", 3, 8);
    set_block_mark("", 4, a, 7);
    set_block_mark("", 4, c, 7);
    // Frees every block marked 7, native and script alike, and leaves b unmarked and alive.
    free_blocks_with_mark(7);
    EXPECT_EQ(find_tracked_block(a), -1);
    EXPECT_EQ(find_tracked_block(c), -1);
    EXPECT_GE(find_tracked_block(b), 0);
    free_item(tracked_record_of(b)->item);
    EXPECT_EQ(find_tracked_block(b), -1);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TrackedMemoryTest, BucketsGrowAndFreedSlotsAreReused) {
    std::vector<void*> blocks;
    // 5000 blocks push buckets past their first slots.
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(tracked_malloc("", i, 24));
    for (void* block : blocks)
        ASSERT_GE(find_tracked_block(block), 0);
    EXPECT_EQ(tracked_live_blocks(), live_at_start + 5000);
    // A freed slot is taken again before the bucket grows.
    int slot = find_tracked_block(blocks[0]);
    void* freed = blocks[0];
    tracked_free("", 0, freed);
    void* again = nullptr;
    for (int tries = 0; tries < 2000 && !again; ++tries) {
        void* candidate = tracked_malloc("", 0, 24);
        if (reinterpret_cast<uintptr_t>(candidate) % tracked_bucket_count ==
            reinterpret_cast<uintptr_t>(freed) % tracked_bucket_count)
            again = candidate;
        else
            blocks.push_back(candidate);
    }
    ASSERT_NE(again, nullptr);
    // The new record reuses a freed slot at or below the one emptied, rather than the bucket's
    // next unused one.
    EXPECT_LE(find_tracked_block(again), slot);  // a free slot, not a new one
    blocks[0] = again;
    for (void* block : blocks)
        tracked_free("", 0, block);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

// The block table against a model of it: per bucket the slots in use, the
// freed ones and the slots-used count; a new block takes the lowest freed
// slot, else the next one. Many blocks first fill every bucket's earlier
// holes, so that afterwards only this test's blocks decide the slots.
TEST_F(TrackedMemoryTest, SlotsAndLookupsFollowAModelOfTheTable) {
    // One bucket of the model: freed slots in order and the count of slots ever used.
    struct bucket_model_t {
        std::set<int> freed;
        int used = 0;
    };
    std::map<uint32_t, bucket_model_t> model;
    std::map<void*, int> live;  // block -> slot
    auto bucket = [](void* block) { return uint32_t(reinterpret_cast<uintptr_t>(block) % tracked_bucket_count); };
    std::vector<void*> filling;
    // 40000 blocks of 16 to 63 bytes fill every bucket's earlier holes.
    for (int i = 0; i < 40000; ++i)
        filling.push_back(tracked_malloc("", i, 16 + i % 48));
    for (void* block : filling) {
        int slot = find_tracked_block(block);
        ASSERT_GE(slot, 0);
        bucket_model_t& m = model[bucket(block)];
        // The highest slot seen, plus one, is the model's starting count for that bucket.
        m.used = std::max(m.used, slot + 1);
        live[block] = slot;
    }
    // The lowest freed slot first, else the next unused one, as the table is expected to do.
    auto take_slot = [&](void* block) {
        bucket_model_t& m = model[bucket(block)];
        int slot;
        if (!m.freed.empty()) {
            slot = *m.freed.begin();
            m.freed.erase(m.freed.begin());
        } else {
            slot = m.used++;
        }
        live[block] = slot;
    };
    auto release_slot = [&](void* block) {
        model[bucket(block)].freed.insert(live[block]);
        live.erase(block);
    };
    // A fixed seed, so every run takes the same steps.
    std::mt19937 random(36);
    std::vector<void*> gone;
    for (int step = 0; step < 60000; ++step) {
        auto it = live.begin();
        // Picks among the first 64 live blocks in address order, or fewer when fewer live.
        std::advance(it, random() % std::min<size_t>(live.size(), 64));
        void* block = it->first;
        switch (random() % 4) {
        case 0:
            // Frees only while more than 30000 blocks live; with fewer it allocates instead.
            if (live.size() > 30000) {
                release_slot(block);
                tracked_free("", 0, block);
                gone.push_back(block);
                break;
            }
            [[fallthrough]];  // too few blocks: allocate instead
        case 1: {
            void* fresh = tracked_malloc("", step, 8 + random() % 200);
            ASSERT_NE(fresh, nullptr);
            take_slot(fresh);
            break;
        }
        case 2: {
            void* moved = tracked_realloc("", step, block, 8 + random() % 400);
            ASSERT_NE(moved, nullptr);
            // A block that moved keeps its slot within the same bucket; in another bucket its old
            // slot is freed and a new one taken.
            if (bucket(moved) != bucket(block) || moved != block) {
                int slot = live[block];
                live.erase(block);
                if (bucket(moved) == bucket(block))
                    live[moved] = slot;
                else {
                    model[bucket(block)].freed.insert(slot);
                    take_slot(moved);
                }
            }
            break;
        }
        default:
            release_slot(block);
            tracked_free("", 0, block);
            gone.push_back(block);
            break;
        }
        // Every 997 steps, each live block's slot and record are checked against the model.
        if (step % 997 == 0)
            for (const auto& entry : live) {
                ASSERT_EQ(find_tracked_block(entry.first), entry.second) << "step " << step;
                ASSERT_EQ(tracked_record_of(entry.first)->pointer, entry.first);
            }
    }
    for (const auto& entry : live)
        ASSERT_EQ(find_tracked_block(entry.first), entry.second);
    // Addresses freed and not handed out again have no record left.
    for (void* block : gone) {
        if (!live.count(block)) {
            EXPECT_EQ(tracked_record_of(block), nullptr);
        }
    }
    for (const auto& entry : live)
        tracked_free("", 0, entry.first);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

// The listing marks every record it reports, so it runs in a child process
// where it cannot mark the blocks of other tests. Exits 0 when it holds.
void dump_in_child() {
    // In the child: an unmarked block expected to be listed, and one marked 9 expected to be left
    // out.
    void* leak = tracked_malloc("", 321, 77);
    void* known = tracked_malloc("", 322, 5);
    set_block_mark("", 0, known, 9);
    uint32_t item = tracked_record_of(leak)->item;
    ::testing::internal::CaptureStdout();
    // With these arguments the block marked 9 is skipped; the unmarked one is printed and gets
    // tracked_mark_leak.
    dump_blocks(0, 9);
    std::string out = ::testing::internal::GetCapturedStdout();
    char line[128];
    snprintf(line, sizeof line, "item %ld Create line 321 file  nbytes 77\n",
             static_cast<long>(item));
    bool ok = out.find(line) != std::string::npos &&
              out.find("Create line 322") == std::string::npos &&
              tracked_record_of(leak)->mark == tracked_mark_leak &&
              tracked_record_of(known)->mark == 0;
    // _exit ends the child without running exit handlers, and its status tells the parent whether
    // every check held.
    _exit(ok ? 0 : 1);
}

TEST_F(TrackedMemoryTest, DumpListsUnmarkedBlocksAndMarksThemLeaks) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(dump_in_child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
