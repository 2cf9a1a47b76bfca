// The name index when its array cannot grow: the owner walks its table
// while the index is unusable, and the array the index had stays (it is
// older than the text whose insertion failed, and a failed text must give
// back no block it did not make) until the owner fills the index again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interpreter/name_index.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

uint32_t hash_of(uint32_t value) {
    std::string name = "name" + std::to_string(value);
    return name_index_hash(name.c_str());
}

std::set<uintptr_t> found_with_hash(const name_index_t& index, uint32_t hash) {
    std::set<uintptr_t> found;
    name_index_find(&index, hash, [&](uintptr_t value) {
        found.insert(value);
        return false;
    });
    return found;
}

TEST(NameIndexTest, AnIndexThatCannotGrowKeepsItsArrayForTheRefill) {
    name_index_t index = {};
    name_index_insert(&index, hash_of(0), 0);
    ASSERT_TRUE(name_index_usable(&index));
    // Each further insertion may ask for memory only when the array must
    // grow: that one request fails.
    uint32_t inserted = 1;
    uint32_t blocks_before_failure = 0;
    for (; inserted < 100000; ++inserted) {
        blocks_before_failure = tracked_live_blocks();
        uint32_t requests = tracked_request_count();
        set_tracked_failure_countdown(1);
        name_index_insert(&index, hash_of(inserted), inserted);
        set_tracked_failure_countdown(0);
        if (tracked_request_count() != requests)
            break;
        ASSERT_TRUE(name_index_usable(&index)) << inserted;
    }
    ASSERT_LT(inserted, 100000u) << "the array never grew";
    EXPECT_FALSE(name_index_usable(&index));
    EXPECT_EQ(blocks_before_failure, tracked_live_blocks());
    // Nothing is found in an unusable index; removals find nothing either.
    EXPECT_TRUE(found_with_hash(index, hash_of(0)).empty());
    name_index_remove(&index, hash_of(0), 0);

    // The owner clears and refills it: every entry is found again, and the
    // array grows as it would have.
    name_index_clear(&index);
    ASSERT_TRUE(name_index_usable(&index));
    for (uint32_t value = 0; value <= inserted; ++value)
        name_index_insert(&index, hash_of(value), value);
    ASSERT_TRUE(name_index_usable(&index));
    for (uint32_t value = 0; value <= inserted; ++value)
        EXPECT_EQ(1u, found_with_hash(index, hash_of(value)).count(value)) << value;
    EXPECT_EQ(inserted + 1, index.count);
    name_index_free(&index);
    EXPECT_EQ(blocks_before_failure - 1, tracked_live_blocks());
}

}  // namespace
