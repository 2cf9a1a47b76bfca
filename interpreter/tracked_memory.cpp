// Tracked memory: the block table, roll-back support and the game-memory
// ceiling.
#include "interpreter/tracked_memory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/MemoryPolicy.h"
#include "platform/PlatformHooks.h"
#include "platform/tvkLog.h"

namespace interp {

tvk_game_mem_ceiling_t tvkMaxGameMem;

namespace {

struct bucket_t {
    uint32_t used;      // highest slot index ever used + 1
    uint32_t capacity;  // slots allocated
    tracked_block_t* records;
    uint32_t free_slots;  // null slots below `used`
    uint32_t first_free;  // no null slot lies below this one
};

bucket_t block_table[tracked_bucket_count];

// An index of the live records by address beside the table, so that finding
// a block costs one probe instead of a scan of its bucket (thousands of
// records once a large text is compiled). The table's layout, slot choice
// and order are untouched; the index only says where a record already is.
// Open addressing with linear probing; an entry holds the address and the
// record's slot in the address's bucket.
struct index_entry_t {
    const void* pointer;  // null: empty
    uint32_t slot;
};
index_entry_t* address_index = nullptr;
uint32_t index_mask = 0;      // entries - 1 (a power of two), 0 without index
uint32_t index_live = 0;
bool index_failed = false;    // the index could not grow: scans are used

uint32_t index_shift = 64;    // 64 - log2(entries)

// The top bits of the product: blocks that lie at a steady distance from
// one another (most of a compilation's) spread evenly, where lower bits of
// it gathered them into long probe runs.
uint32_t index_home(const void* pointer) {
    uint64_t bits = reinterpret_cast<uintptr_t>(pointer) >> 4;
    return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> index_shift) & index_mask;
}

void index_put(const void* pointer, uint32_t slot) {
    uint32_t at = index_home(pointer);
    while (address_index[at].pointer && address_index[at].pointer != pointer)
        at = (at + 1) & index_mask;
    if (!address_index[at].pointer)
        ++index_live;
    address_index[at].pointer = pointer;
    address_index[at].slot = slot;
}

// Rebuilt from the table, so that a failure only costs speed. The old index
// goes first: nothing is read from it, and holding both would make the
// rebuild the peak of a large compilation.
void index_rebuild(uint32_t entries) {
    MemFree(address_index);
    index_entry_t* fresh = static_cast<index_entry_t*>(MemCalloc(entries, sizeof(index_entry_t)));
    address_index = fresh;
    index_mask = fresh ? entries - 1 : 0;
    index_shift = 64;
    for (uint32_t size = entries; fresh && size > 1; size >>= 1)
        --index_shift;
    index_live = 0;
    index_failed = !fresh;
    if (!fresh)
        return;
    for (bucket_t& bucket : block_table)
        for (uint32_t slot = 0; slot < bucket.used; ++slot)
            if (bucket.records[slot].pointer)
                index_put(bucket.records[slot].pointer, slot);
}

void index_add(const void* pointer, uint32_t slot) {
    if (index_failed)
        return;
    // Grown at three quarters full: probes stay short with the spread
    // index_home gives, and a half-empty table cost a large text more than
    // its own records.
    if (!address_index || uint64_t(index_live + 1) * 4 > uint64_t(index_mask + 1) * 3) {
        index_rebuild(address_index ? (index_mask + 1) * 2 : 1024);
        if (index_failed)
            return;
    }
    index_put(pointer, slot);
}

// Backward-shift deletion keeps every probe chain unbroken without markers.
void index_remove(const void* pointer) {
    if (!address_index)
        return;
    uint32_t at = index_home(pointer);
    while (address_index[at].pointer != pointer) {
        if (!address_index[at].pointer)
            return;
        at = (at + 1) & index_mask;
    }
    uint32_t hole = at;
    for (uint32_t next = (hole + 1) & index_mask; address_index[next].pointer; next = (next + 1) & index_mask) {
        uint32_t home = index_home(address_index[next].pointer);
        // The entry may move into the hole when its home is not inside (hole, next].
        bool home_after_hole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!home_after_hole) {
            address_index[hole] = address_index[next];
            hole = next;
        }
    }
    address_index[hole].pointer = nullptr;
    --index_live;
}
uint64_t total_bytes = 0;
// The most total_bytes has been since the last reset_tracked_peak.
uint64_t peak_bytes = 0;

void count_bytes_added(uint64_t size) {
    total_bytes += size;
    if (total_bytes > peak_bytes)
        peak_bytes = total_bytes;
}
uint32_t live_blocks = 0;
// Bytes of the frames' aggregate areas alive now (never resized: only their
// frames free them).
uint64_t frame_area_bytes = 0;
uint32_t item_counter = 0;

// While texts are compiled (begin_item_log to end_item_log), every address
// a record takes is noted with the item counter of that moment, so that the
// roll-back of a failed text finds the blocks it made among its own notes
// instead of walking every record of the table (one declaration refused
// past the names limit walked hundreds of thousands). The notes' counters
// never decrease. Past kItemLogCap notes the log gives up until the
// outermost text ends: roll-backs walk the table then, as they always could.
struct item_note_t {
    const void* pointer;
    uint32_t counter;
};
const size_t kItemLogCap = size_t(1) << 20;
std::vector<item_note_t> item_log;
int item_log_depth = 0;
bool item_log_on = false;
uint32_t item_log_base = 0;  // the log covers the items from here on
uint64_t rollback_steps = 0;

void note_item_address(const void* pointer) {
    if (!item_log_on)
        return;
    if (item_log.size() >= kItemLogCap) {
        item_log_on = false;
        item_log.clear();
        return;
    }
    item_log.push_back({pointer, item_counter});
}
uint32_t last_request_size = 0;

uint32_t failure_countdown = 0;
uint32_t request_count = 0;

tracked_exhaustion_policy_t exhaustion_policy = tracked_exhaustion_returns_null;

int (*game_mode_query)() = nullptr;
tracked_error_reporter_t error_reporter = nullptr;

uint32_t* ceiling_cell = nullptr;
script_addr_t ceiling_address = 0;
// Used only when script memory cannot be reserved at all.
uint32_t ceiling_fallback = tvk_default_max_game_mem;

// The checks of the handheld's end on exhaustion: the failed condition, the
// line it is known by, and what follows on standard output.
enum exhaustion_check_t { check_allocation, check_resize, check_record_array };

// Called where memory could not be had. The desktop carries on (the caller
// answers null); the handheld reports the check and ends the program.
void memory_exhausted(exhaustion_check_t check, const char* file, int line) {
    if (exhaustion_policy != tracked_exhaustion_ends_program)
        return;
    static const struct {
        const char* condition;
        int line;
    } checks[] = {{"pheap==NULL", 235}, {"nbytes && newp == NULL", 285}, {"MTAB[bno].dbuf == NULL", 182}};
    fprintf(stderr, "ASSERT : %s, At line %d in file %s.\nCalled From: ", checks[check].condition,
            checks[check].line, "tracked_memory.cpp");
    fflush(stderr);
    const char* caller = file ? file : "";
    if (check == check_allocation)
        printf("line %d in file %s: tot_seen  %lu\n", line, caller, static_cast<unsigned long>(total_bytes));
    else if (check == check_resize)
        printf("line %d in file %s\n", line, caller);
    else
        printf("Out of Memory");
    fflush(stdout);
    CurrentPlatformHooks().ExitProcess(tracked_exhaustion_exit_code);
}

// Counts a request and answers whether the test hook makes it fail.
bool injected_failure() {
    ++request_count;
    if (!failure_countdown)
        return false;
    return --failure_countdown == 0;
}

const char* text_or_empty(const char* text) {
    return text ? text : "";
}

uint32_t bucket_of(const void* address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) % tracked_bucket_count);
}

// Where a live record of `address` sits; null when the address is untracked.
tracked_block_t* live_record(const void* address) {
    if (!address)
        return nullptr;
    bucket_t& bucket = block_table[bucket_of(address)];
    if (!index_failed) {
        if (!address_index)
            return nullptr;
        for (uint32_t at = index_home(address); address_index[at].pointer; at = (at + 1) & index_mask)
            if (address_index[at].pointer == address)
                return &bucket.records[address_index[at].slot];
        return nullptr;
    }
    for (uint32_t slot = 0; slot < bucket.used; ++slot)
        if (bucket.records[slot].pointer == address)
            return &bucket.records[slot];
    return nullptr;
}

// The first free slot of the bucket, growing the bucket when full. The
// free-slot count and the lowest candidate spare the scan of slots known to
// be taken.
tracked_block_t* free_slot(bucket_t& bucket) {
    if (bucket.free_slots) {
        for (uint32_t slot = bucket.first_free; slot < bucket.used; ++slot)
            if (!bucket.records[slot].pointer) {
                bucket.first_free = slot + 1;
                --bucket.free_slots;
                return &bucket.records[slot];
            }
    }
    if (bucket.used >= bucket.capacity) {
        // By half again, at least 10 records: a bucket of a large text holds
        // thousands, and growing it 10 at a time copied it over and over.
        uint32_t growth = bucket.capacity / 2 > tracked_bucket_growth ? bucket.capacity / 2 : tracked_bucket_growth;
        uint32_t capacity = bucket.capacity + growth;
        // Room for capacity + 1 records, as the table always had.
        size_t bytes = sizeof(tracked_block_t) * (capacity + 1);
        tracked_block_t* records = static_cast<tracked_block_t*>(
            bucket.records ? MemRealloc(bucket.records, bytes) : MemCalloc(1, bytes));
        if (!records) {
            memory_exhausted(check_record_array, "", 0);
            return nullptr;
        }
        memset(records + bucket.capacity, 0,
               sizeof(tracked_block_t) * (capacity + 1 - bucket.capacity));
        bucket.records = records;
        bucket.capacity = capacity;
    }
    bucket.first_free = bucket.used + 1;
    return &bucket.records[bucket.used++];
}

tracked_block_t* record_block(const char* file, int line, void* block, uint32_t size,
                              bool in_script, bool capped) {
    bucket_t& bucket = block_table[bucket_of(block)];
    tracked_block_t* record = free_slot(bucket);
    if (!record)
        return nullptr;
    index_add(block, static_cast<uint32_t>(record - bucket.records));
    record->size = size;
    record->pointer = block;
    record->mark = tracked_mark_recorded;
    record->in_script = in_script;
    record->capped = capped;
    record->frame_area = 0;
    record->file = file;
    record->line = line;
    record->item = ++item_counter;
    note_item_address(block);
    count_bytes_added(size);
    ++live_blocks;
    return record;
}

void clear_record(tracked_block_t* record) {
    bucket_t& bucket = block_table[bucket_of(record->pointer)];
    uint32_t slot = static_cast<uint32_t>(record - bucket.records);
    index_remove(record->pointer);
    ++bucket.free_slots;
    if (slot < bucket.first_free)
        bucket.first_free = slot;
    record->mark = tracked_mark_free_slot;
    record->pointer = nullptr;
}

void release_memory(void* block, bool in_script) {
    if (in_script)
        script_memory().free(script_address_of(block));
    else
        MemFree(block);
}

void free_record(tracked_block_t* record) {
    total_bytes -= record->size;
    if (record->frame_area)
        frame_area_bytes -= record->size;
    --live_blocks;
    void* block = record->pointer;
    bool in_script = record->in_script;
    clear_record(record);
    release_memory(block, in_script);
}

bool in_game_mode() {
    return game_mode_query && game_mode_query();
}

// The ceiling rule: in game mode a request that would take the total above
// the ceiling is reported and replaced by a request of 4 bytes. The sum is
// taken in 64 bits so that no request wraps past the ceiling.
uint64_t apply_ceiling(uint64_t requested) {
    if (!in_game_mode())
        return requested;
    uint64_t wanted = total_bytes + requested;
    if (wanted <= tvkMaxGameMem)
        return requested;
    tracked_report_error(
        "Attempt to access %lu bytes.\n    If is correct, set the variable tvkMaxGameMem=%lu or "
        "more\n    in an action before the allocation",
        static_cast<unsigned long>(requested), static_cast<unsigned long>(wanted));
    return 4;
}

bool multiply_overflows(size_t count, size_t size, size_t* product) {
    if (size && count > SIZE_MAX / size)
        return true;
    *product = count * size;
    return false;
}

void* script_allocation(const char* file, int line, uint64_t requested, bool capped) {
    if (injected_failure()) {
        memory_exhausted(check_allocation, file, line);
        return nullptr;
    }
    uint64_t size = capped ? apply_ceiling(requested) : requested;
    if (size > UINT32_MAX) {
        memory_exhausted(check_allocation, file, line);
        return nullptr;
    }
    last_request_size = static_cast<uint32_t>(size);
    script_addr_t address = script_memory().allocate_zeroed(static_cast<uint32_t>(size));
    if (!address) {
        memory_exhausted(check_allocation, file, line);
        return nullptr;
    }
    void* block = script_memory().base() + address;
    if (!record_block(file, line, block, static_cast<uint32_t>(size), true, capped)) {
        script_memory().free(address);
        return nullptr;
    }
    return block;
}

void* resize_native(void* block, uint64_t size) {
    return MemRealloc(block, static_cast<size_t>(size ? size : 1));
}

void* resize_script(void* block, uint64_t size) {
    script_addr_t address = block ? script_address_of(block) : 0;
    script_addr_t moved = script_memory().resize(address, static_cast<uint32_t>(size));
    return moved ? script_memory().base() + moved : nullptr;
}

// A null block resized: a fresh block of that kind, contents undefined.
void* realloc_fresh(const char* file, int line, size_t requested, bool in_script) {
    if (injected_failure()) {
        memory_exhausted(check_resize, file, line);
        return nullptr;
    }
    uint64_t size = in_script ? apply_ceiling(requested) : requested;
    if (size > UINT32_MAX) {
        memory_exhausted(check_resize, file, line);
        return nullptr;
    }
    last_request_size = static_cast<uint32_t>(size);
    void* block = in_script ? resize_script(nullptr, size) : resize_native(nullptr, size);
    if (!block) {
        memory_exhausted(check_resize, file, line);
        return nullptr;
    }
    if (!record_block(file, line, block, static_cast<uint32_t>(size), in_script, in_script)) {
        release_memory(block, in_script);
        return nullptr;
    }
    return block;
}

void* realloc_tracked(const char* file, int line, void* block, size_t requested,
                      bool script_kind_if_new) {
    if (block && requested == 0) {
        tracked_free(file, line, block);
        return nullptr;
    }
    if (!block)
        return realloc_fresh(file, line, requested, script_kind_if_new);
    tracked_block_t* record = live_record(block);
    if (!record)
        return nullptr;  // not ours: refused, nothing changed
    if (injected_failure()) {
        memory_exhausted(check_resize, file, line);
        return nullptr;
    }
    // Read before anything that may allocate script memory (the ceiling's
    // cell is bound on first use): see the lookup after the resize.
    bool in_script = record->in_script;
    uint64_t size = record->capped ? apply_ceiling(requested) : requested;
    if (size > UINT32_MAX) {
        memory_exhausted(check_resize, file, line);
        return nullptr;
    }
    last_request_size = static_cast<uint32_t>(size);
    void* moved = in_script ? resize_script(block, size) : resize_native(block, size);
    if (!moved) {
        memory_exhausted(check_resize, file, line);
        return nullptr;  // the old block is kept as it was
    }
    // Script memory may have compacted the table while it found room: the
    // record kept its slot, not necessarily its address.
    record = live_record(block);
    total_bytes -= record->size;
    if (bucket_of(moved) == bucket_of(block)) {
        record->size = static_cast<uint32_t>(size);
        record->line = line;
        record->file = file;
        // The record holds the new address before the index may be rebuilt
        // from the table.
        record->pointer = moved;
        if (moved != block) {
            bucket_t& bucket = block_table[bucket_of(block)];
            index_remove(block);
            index_add(moved, static_cast<uint32_t>(record - bucket.records));
            note_item_address(moved);
        }
        count_bytes_added(size);
        return moved;
    }
    // Moved to another bucket: the record follows with its item number and
    // its mark (a kept block must stay kept however often it grows).
    tracked_block_t saved = *record;
    clear_record(record);
    --live_blocks;
    tracked_block_t* moved_record =
        record_block(file, line, moved, static_cast<uint32_t>(size), in_script, saved.capped);
    if (!moved_record) {
        release_memory(moved, in_script);
        return nullptr;
    }
    moved_record->item = saved.item;
    moved_record->mark = saved.mark;
    return moved;
}

// Called by script memory when it runs short after frees: every bucket
// forgets its free slots past the last live one and gives back most of an
// array it no longer fills, and a mostly empty index is rebuilt smaller.
// Live records keep their slots. Answers the bytes the table still holds.
uint64_t compact_block_table() {
    uint64_t held = 0;
    for (bucket_t& bucket : block_table) {
        while (bucket.used && !bucket.records[bucket.used - 1].pointer) {
            --bucket.used;
            --bucket.free_slots;
        }
        if (bucket.first_free > bucket.used)
            bucket.first_free = bucket.used;
        if (bucket.used == 0 && bucket.records) {
            MemFree(bucket.records);
            bucket.records = nullptr;
            bucket.capacity = 0;
        } else if (bucket.capacity > tracked_bucket_growth && bucket.used < bucket.capacity / 4) {
            uint32_t capacity = bucket.used + bucket.used / 2;
            if (capacity < tracked_bucket_growth)
                capacity = tracked_bucket_growth;
            void* records = MemRealloc(bucket.records, sizeof(tracked_block_t) * (capacity + 1));
            if (records) {
                bucket.records = static_cast<tracked_block_t*>(records);
                bucket.capacity = capacity;
            }
        }
        if (bucket.records)
            held += sizeof(tracked_block_t) * (uint64_t(bucket.capacity) + 1);
    }
    uint64_t entries = index_mask + 1;
    if (address_index && entries > 1024 && uint64_t(index_live) * 8 < entries) {
        // Three eighths full at most, as just after it doubles.
        while (entries > 1024 && uint64_t(index_live) * 8 <= (entries / 2) * 3)
            entries /= 2;
        index_rebuild(static_cast<uint32_t>(entries));
    }
    if (address_index)
        held += (uint64_t(index_mask) + 1) * sizeof(index_entry_t);
    return held;
}

[[maybe_unused]] const bool compaction_installed = (script_memory().set_bookkeeping_hook(compact_block_table), true);

template <typename Action>
void for_each_live_record(Action action) {
    for (bucket_t& bucket : block_table)
        for (uint32_t slot = 0; slot < bucket.used; ++slot)
            if (bucket.records[slot].pointer)
                action(bucket.records[slot]);
}

}  // namespace

void* tracked_malloc(const char* file, int line, size_t size) {
    if (injected_failure() || size > UINT32_MAX) {
        memory_exhausted(check_allocation, file, line);
        return nullptr;
    }
    last_request_size = static_cast<uint32_t>(size);
    void* block = MemAlloc(size ? size : 1);
    if (!block) {
        memory_exhausted(check_allocation, file, line);
        return nullptr;
    }
    memset(block, 0, size);
    if (!record_block(file, line, block, static_cast<uint32_t>(size), false, false)) {
        MemFree(block);
        return nullptr;
    }
    return block;
}

void* tracked_calloc(const char* file, int line, size_t count, size_t size) {
    size_t bytes;
    if (multiply_overflows(count, size, &bytes))
        return nullptr;
    return tracked_malloc(file, line, bytes);
}

void* tracked_script_malloc(const char* file, int line, size_t size) {
    return script_allocation(file, line, size, true);
}

void* tracked_script_calloc(const char* file, int line, size_t count, size_t size) {
    size_t bytes;
    if (multiply_overflows(count, size, &bytes))
        return script_allocation(file, line, UINT64_MAX, true);
    return script_allocation(file, line, bytes, true);
}

void* tracked_script_malloc_exempt(const char* file, int line, size_t size) {
    return script_allocation(file, line, size, false);
}

void* tracked_script_frame_area(const char* file, int line, size_t size) {
    void* block = script_allocation(file, line, size, true);
    if (block) {
        tracked_block_t* record = live_record(block);
        record->frame_area = 1;
        frame_area_bytes += record->size;
    }
    return block;
}

void tracked_free(const char* file, int line, void* block) {
    if (!block)
        return;
    tracked_block_t* record = live_record(block);
    if (record) {
        free_record(record);
        return;
    }
    // Script memory is never handed to the program allocator: a forged
    // address from a script must not reach it.
    if (script_memory().is_reserved() && script_memory().base() <= block &&
        block < script_memory().base() + script_memory().reservation())
        return;
    MemFree(block);
}

void* tracked_realloc(const char* file, int line, void* block, size_t size) {
    return realloc_tracked(file, line, block, size, false);
}

void* tracked_script_realloc(const char* file, int line, void* block, size_t size) {
    if (block && !tracked_script_owned(block))
        return nullptr;
    return realloc_tracked(file, line, block, size, true);
}

int tracked_script_free(const char* file, int line, void* block) {
    if (!tracked_script_owned(block))
        return 0;
    free_record(live_record(block));
    return 1;
}

int tracked_script_owned(const void* block) {
    const tracked_block_t* record = live_record(block);
    return record && record->in_script && record->capped && !record->frame_area;
}

int find_tracked_block(const void* address) {
    if (!address)
        return -1;
    const tracked_block_t* record = live_record(address);
    if (!record || record->mark < 0)
        return -1;
    return static_cast<int>(record - block_table[bucket_of(address)].records);
}

int set_block_mark(const char* file, int line, const void* address, int mark) {
    tracked_block_t* record = live_record(address);
    if (!record)
        return 0;
    record->mark = static_cast<int8_t>(mark);
    return 1;
}

// A freed slot keeps its item number but always carries mark -1; after a
// resize that moved a block to another bucket both the freed slot and the live
// record carry the item, and the live record must win.
int block_mark_of_item(uint32_t item) {
    for (bucket_t& bucket : block_table)
        for (uint32_t slot = 0; slot < bucket.used; ++slot)
            if (bucket.records[slot].item == item && bucket.records[slot].pointer)
                return bucket.records[slot].mark;
    return -1;
}

uint32_t next_item_number() {
    return item_counter + 1;
}

namespace {

bool doomed_between(const tracked_block_t& record, uint32_t first, uint32_t limit) {
    return record.pointer && record.item >= first && record.item < limit && record.mark != tracked_mark_keep;
}

// The blocks of the range found through the notes made since `first`, then
// freed in table order (bucket by bucket, slot by slot), as the walk of the
// whole table frees them: script memory's free space comes out the same.
void free_noted_items_between(uint32_t first, uint32_t limit) {
    auto since = std::lower_bound(item_log.begin(), item_log.end(), first,
                                  [](const item_note_t& note, uint32_t item) { return note.counter < item; });
    std::vector<std::pair<uint32_t, uint32_t>> places;  // bucket, slot
    for (auto note = since; note != item_log.end(); ++note) {
        rollback_steps++;
        const tracked_block_t* record = live_record(note->pointer);
        if (!record || !doomed_between(*record, first, limit))
            continue;
        uint32_t bucket = bucket_of(note->pointer);
        places.push_back({bucket, static_cast<uint32_t>(record - block_table[bucket].records)});
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const auto& place : places) {
        bucket_t& bucket = block_table[place.first];
        if (place.second < bucket.used && doomed_between(bucket.records[place.second], first, limit))
            free_record(&bucket.records[place.second]);
    }
}

}  // namespace

void free_items_between(uint32_t first, uint32_t limit) {
    if (item_log_on && first >= item_log_base)
        return free_noted_items_between(first, limit);
    for_each_live_record([&](tracked_block_t& record) {
        rollback_steps++;
        if (doomed_between(record, first, limit))
            free_record(&record);
    });
}

void begin_item_log() {
    if (item_log_depth++ > 0)
        return;
    item_log.clear();
    item_log_on = true;
    item_log_base = next_item_number();
}

void end_item_log() {
    if (item_log_depth == 0 || --item_log_depth > 0)
        return;
    item_log_on = false;
    std::vector<item_note_t>().swap(item_log);
}

uint64_t tracked_rollback_steps() {
    return rollback_steps;
}

void free_blocks_with_mark(int mark) {
    for_each_live_record([&](tracked_block_t& record) {
        if (record.mark == mark)
            free_record(&record);
    });
}

void free_item(uint32_t item) {
    for_each_live_record([&](tracked_block_t& record) {
        if (record.item == item)
            free_record(&record);
    });
}

void dump_blocks(long ignored, int mark) {
    for_each_live_record([&](tracked_block_t& record) {
        if (record.mark == mark) {
            record.mark = tracked_mark_recorded;
            return;
        }
        printf("item %ld Create line %d file %s nbytes %lu\n", static_cast<long>(record.item),
               record.line, text_or_empty(record.file), static_cast<unsigned long>(record.size));
        record.mark = tracked_mark_leak;
    });
}

void set_tracked_exhaustion_policy(tracked_exhaustion_policy_t policy) {
    exhaustion_policy = policy;
}

tracked_exhaustion_policy_t tracked_exhaustion_policy() {
    return exhaustion_policy;
}

void set_tracked_failure_countdown(uint32_t countdown) {
    failure_countdown = countdown;
}

uint32_t tracked_request_count() {
    return request_count;
}

uint64_t tracked_total_bytes() {
    return total_bytes;
}

uint64_t tracked_peak_bytes() {
    return peak_bytes;
}

void reset_tracked_peak() {
    peak_bytes = total_bytes;
}

uint32_t tracked_live_blocks() {
    return live_blocks;
}

uint64_t tracked_frame_area_bytes() {
    return frame_area_bytes;
}

uint32_t tracked_item_counter() {
    return item_counter;
}

uint32_t tracked_last_request_size() {
    return last_request_size;
}

const tracked_block_t* tracked_record_of(const void* address) {
    return live_record(address);
}

uint32_t* tvk_game_mem_ceiling_t::cell() const {
    if (!ceiling_cell) {
        void* bound = script_bind_host_variable(sizeof(uint32_t), &ceiling_address);
        ceiling_cell = bound ? static_cast<uint32_t*>(bound) : &ceiling_fallback;
        *ceiling_cell = tvk_default_max_game_mem;
    }
    return ceiling_cell;
}

tvk_game_mem_ceiling_t::operator uint32_t() const {
    uint32_t value;
    memcpy(&value, cell(), sizeof value);
    return value;
}

tvk_game_mem_ceiling_t& tvk_game_mem_ceiling_t::operator=(uint32_t bytes) {
    memcpy(cell(), &bytes, sizeof bytes);
    return *this;
}

script_addr_t tvk_game_mem_ceiling_t::script_address() const {
    cell();
    return ceiling_address;
}

void set_tracked_game_mode_query(int (*query)()) {
    game_mode_query = query;
}

void set_tracked_error_reporter(tracked_error_reporter_t reporter) {
    error_reporter = reporter;
}

void tracked_report_error(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (error_reporter)
        error_reporter("%s", text);
    else
        tvkLog(TVK_LOG_ERROR, "MEM", "%s", text);
}

}  // namespace interp
