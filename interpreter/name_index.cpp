// The name index: open addressing over tracked memory.
#include "interpreter/name_index.h"

#include <cstring>

#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

const uint32_t first_size = 64;

// FNV-1a, then a multiply so that the low bits (the home slot) depend on
// every byte.
uint32_t finish_hash(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}

void put(name_index_entry_t* entries, uint32_t mask, uint32_t hash, uintptr_t value) {
    uint32_t at = hash & mask;
    while (entries[at].used)
        at = (at + 1) & mask;
    entries[at] = name_index_entry_t{value, hash, 1};
}

// The array stays, emptied, for the owner's refill: it is older than the
// insertion that failed, and a text that fails for want of memory must not
// free what it did not make.
void give_up(name_index_t* index) {
    if (index->entries)
        memset(index->entries, 0, sizeof(name_index_entry_t) * (index->mask + 1));
    index->count = 0;
    index->failed = true;
}

// Doubles the array (or makes the first one), moving every entry.
bool grow(name_index_t* index) {
    uint32_t size = index->entries ? (index->mask + 1) * 2 : first_size;
    auto* entries = static_cast<name_index_entry_t*>(
        tracked_calloc(__FILE__, __LINE__, size, sizeof(name_index_entry_t)));
    if (!entries)
        return false;
    set_block_mark(__FILE__, __LINE__, entries, tracked_mark_keep);
    if (index->entries) {
        for (uint32_t at = 0; at <= index->mask; ++at)
            if (index->entries[at].used)
                put(entries, size - 1, index->entries[at].hash, index->entries[at].value);
        tracked_free(__FILE__, __LINE__, index->entries);
    }
    index->entries = entries;
    index->mask = size - 1;
    return true;
}

}  // namespace

uint32_t name_index_hash(const char* name, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(name[i]);
        h *= 16777619u;
    }
    return finish_hash(h);
}

uint32_t name_index_hash(const char* name) {
    return name_index_hash(name, name ? strlen(name) : 0);
}

void name_index_insert(name_index_t* index, uint32_t hash, uintptr_t value) {
    if (index->failed)
        return;
    // Three quarters full at most: the entries carry the whole hash, so a
    // longer probe rarely compares a name, and a half-empty array cost a
    // large text more than the names it indexes.
    if ((!index->entries || uint64_t(index->count + 1) * 4 > uint64_t(index->mask + 1) * 3) && !grow(index)) {
        give_up(index);
        return;
    }
    put(index->entries, index->mask, hash, value);
    ++index->count;
}

void name_index_remove(name_index_t* index, uint32_t hash, uintptr_t value) {
    if (!index->entries)
        return;
    const uint32_t mask = index->mask;
    name_index_entry_t* entries = index->entries;
    uint32_t at = hash & mask;
    while (entries[at].used && !(entries[at].hash == hash && entries[at].value == value))
        at = (at + 1) & mask;
    if (!entries[at].used)
        return;
    // Backward shift: an entry further on moves into the hole unless its
    // home lies in (hole, entry], where the hole would cut its chain.
    uint32_t hole = at;
    for (uint32_t next = (hole + 1) & mask; entries[next].used; next = (next + 1) & mask) {
        uint32_t home = entries[next].hash & mask;
        bool home_after_hole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!home_after_hole) {
            entries[hole] = entries[next];
            hole = next;
        }
    }
    entries[hole] = name_index_entry_t{};
    --index->count;
}

void name_index_replace(name_index_t* index, uint32_t hash, uintptr_t value, uintptr_t new_value) {
    if (!index->entries)
        return;
    for (uint32_t at = hash & index->mask; index->entries[at].used; at = (at + 1) & index->mask)
        if (index->entries[at].hash == hash && index->entries[at].value == value) {
            index->entries[at].value = new_value;
            return;
        }
}

void name_index_clear(name_index_t* index) {
    if (index->entries)
        memset(index->entries, 0, sizeof(name_index_entry_t) * (index->mask + 1));
    index->count = 0;
    index->failed = false;
}

void name_index_free(name_index_t* index) {
    tracked_free(__FILE__, __LINE__, index->entries);
    *index = name_index_t{};
}

void name_index_set_mark(const name_index_t* index, int mark) {
    if (index->entries)
        set_block_mark(__FILE__, __LINE__, index->entries, mark);
}

}  // namespace interp
