// Random sequences on the tracked block table (allocate either kind, free,
// resize, mark, roll back, free by mark), checked against an independent
// model: sizes after the ceiling rule, counters, marks and block contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "fuzz/FuzzInput.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

using fuzz::Reader;
using fuzz::check;

// Runs a random sequence of operations against the tracked block table and mirrors each live block
// in a map from its address to a Model holding the size, item number, mark, kind and fill byte the
// table should show. Each step reads an operation, a two-byte value and a fill byte. After every
// step the table's total bytes and live block count must equal the starting baseline plus the
// model's. The global game_mode reaches the table through query_game_mode, so whether the ceiling
// applies changes mid-run. At the end every leftover block is checked and freed, and the counts
// must be back at the baseline.
struct Model {
    // Size after the ceiling rule, which may be 4 instead of the requested size.
    uint32_t size;
    uint32_t item;
    // 0 at allocation; kept across a resize and changed only by op 3.
    int mark;
    // True only for kind 1 (plain script allocation): exempt script and native blocks ignore the
    // ceiling.
    bool capped;
    uint8_t fill;
};

// Toggled by op 7; the ceiling applies only while it is nonzero.
int game_mode = 0;
int query_game_mode() {
    return game_mode;
}
void quiet(const char*, ...) {}

// Counts only blocks made in this run, so it is compared against the table's totals minus the
// baseline.
uint64_t model_total(const std::map<void*, Model>& blocks) {
    uint64_t total = 0;
    for (auto& entry : blocks)
        total += entry.second.size;
    return total;
}

// Checks the record and the first bytes (up to `filled`, at most the size).
void check_contents(void* block, const Model& model, uint32_t filled = UINT32_MAX) {
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    // Checks min(filled, size) bytes, and at most the first 64 of those.
    uint32_t count = filled < model.size ? filled : model.size;
    for (uint32_t i = 0; i < count && i < 64; ++i)
        check(bytes[i] == model.fill);
    const tracked_block_t* record = tracked_record_of(block);
    check(record && record->size == model.size && record->item == model.item &&
          record->mark == model.mark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_tracked_game_mode_query(query_game_mode);
    set_tracked_error_reporter(quiet);
    // Blocks from earlier runs or other code stay in the table, so every count check is relative
    // to this baseline.
    const uint64_t base_total = tracked_total_bytes();
    const uint32_t base_live = tracked_live_blocks();
    std::map<void*, Model> blocks;
    Reader in{data, size};
    game_mode = 0;
    // 3000 bytes of headroom with requests under 900 bytes lets a handful of capped blocks reach
    // the ceiling in game mode.
    tvkMaxGameMem = static_cast<uint32_t>(base_total + 3000);

    // Example: base_total 1000, ceiling 4000, counted 2800, request 500 gives 4300 > 4000, so the
    // block is cut to 4 bytes.
    auto expected_size = [&](uint64_t requested, bool capped, uint64_t counted) {
        if (!capped || !game_mode)
            return requested;
        return base_total + counted + requested > tvkMaxGameMem ? uint64_t(4) : requested;
    };
    // Only reached with a non-empty map, because an empty map forces the allocate branch.
    auto pick = [&](uint32_t value) {
        auto it = blocks.begin();
        std::advance(it, value % blocks.size());
        return it;
    };

    while (in.size) {
        uint32_t op = in.take(1) % 8;
        uint32_t value = in.take(2);
        uint8_t fill = static_cast<uint8_t>(in.take(1));
        if (op == 7) {
            game_mode = !game_mode;
            continue;
        }
        if (op == 0 || blocks.empty()) {  // allocate
            int kind = value % 3;  // native, script, exempt script
            uint32_t want = value % 600;
            uint64_t expected = expected_size(want, kind == 1, model_total(blocks));
            // The model records the number next_item_number returns before the call as the new
            // block's item.
            uint32_t item = next_item_number();
            void* block = kind == 0   ? tracked_malloc("", 1, want)
                          : kind == 1 ? tracked_script_malloc("", 1, want)
                                      : tracked_script_malloc_exempt("", 1, want);
            check(block != nullptr);
            // A fresh block must be zeroed over its whole expected size.
            for (uint32_t i = 0; i < expected; ++i)
                check(static_cast<uint8_t*>(block)[i] == 0);
            // The fill byte lets later checks see whether contents survived a resize.
            memset(block, fill, expected);
            blocks[block] = {static_cast<uint32_t>(expected), item, 0, kind == 1, fill};
            check_contents(block, blocks[block]);
        } else if (op == 1) {  // free
            auto it = pick(value);
            check_contents(it->first, it->second);
            tracked_free("", 2, it->first);
            check(find_tracked_block(it->first) == -1);
            blocks.erase(it);
        } else if (op == 2) {  // resize, keeping item and mark
            auto it = pick(value);
            Model model = it->second;
            check_contents(it->first, model);
            uint32_t want = (value * 13) % 900;
            // Taken before the erase, so the old block's size still counts towards the ceiling
            // check.
            uint64_t counted = model_total(blocks);
            void* block = tracked_realloc("", 3, it->first, want);
            blocks.erase(it);
            // A resize to zero frees the block, so it stays out of the model.
            if (want == 0) {
                check(block == nullptr);
                continue;
            }
            check(block != nullptr);
            uint64_t expected = expected_size(want, model.capped, counted);
            // Only the shorter of the old and new sizes must still hold the old fill.
            uint32_t kept = static_cast<uint32_t>(expected < model.size ? expected : model.size);
            check_contents(block,
                           {static_cast<uint32_t>(expected), model.item, model.mark,
                            model.capped, model.fill},
                           kept);
            memset(block, fill, expected);
            blocks[block] = {static_cast<uint32_t>(expected), model.item, model.mark, model.capped,
                             fill};
        } else if (op == 3) {  // mark
            auto it = pick(value);
            int mark = fill % 4;
            check(set_block_mark("", 4, it->first, mark) == 1);
            it->second.mark = mark;
            check(block_mark_of_item(it->second.item) == mark);
        } else if (op == 4 || op == 5) {  // roll back a range, or free a mark
            // Covers items up to 63 below the next number, with a range up to 63 items long.
            uint32_t first = next_item_number() - value % 64;
            uint32_t limit = first + fill % 64;
            int mark = fill % 4;
            if (op == 4)
                free_items_between(first, limit);
            else
                free_blocks_with_mark(mark);
            for (auto it = blocks.begin(); it != blocks.end();) {
                // Op 4 frees items in [first, limit) unless they are marked keep; op 5 frees
                // exactly the blocks carrying the mark.
                bool freed = op == 4 ? it->second.item >= first && it->second.item < limit &&
                                           it->second.mark != tracked_mark_keep
                                     : it->second.mark == mark;
                // Each modelled block must be gone exactly when the model says it was freed.
                check((find_tracked_block(it->first) == -1) == freed);
                it = freed ? blocks.erase(it) : std::next(it);
            }
        } else {  // forged frees and resizes of what is not a block start
            auto it = pick(value);
            // Points 1 to 7 bytes past the block start.
            char* inside = static_cast<char*>(it->first) + 1 + value % 7;
            // Only for capped blocks over 8 bytes, so the pointer lies inside the block and is not
            // itself a block start.
            if (it->second.size > 8 && tracked_record_of(inside) == nullptr && it->second.capped) {
                tracked_free("", 5, inside);  // inside script memory: ignored
                check(tracked_realloc("", 6, inside, 10) == nullptr);
                check(tracked_script_free("", 7, inside) == 0);
            }
        }
        check(tracked_total_bytes() == base_total + model_total(blocks));
        check(tracked_live_blocks() == base_live + blocks.size());
    }
    // Freeing the leftovers returns the table to its baseline for the next run.
    for (auto& entry : blocks) {
        check_contents(entry.first, entry.second);
        tracked_free("", 8, entry.first);
    }
    check(tracked_total_bytes() == base_total);
    check(tracked_live_blocks() == base_live);
    game_mode = 0;
    return 0;
}
