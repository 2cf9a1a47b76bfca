// A hash index of names beside a table that stays the authority: the macro
// table, the symbol buckets, a structure's members, a function's labels.
// Those tables keep their order and their rules; the index only tells where
// the entries of a name are, so that finding one costs a probe instead of a
// walk of everything declared before it.
//
// Entries are (hash, value) pairs; the owner says what a value means (an
// index, a pointer) and decides whether a candidate is the name sought, so
// the index holds no names of its own. Several entries may share a hash, or
// a name. Open addressing with linear probing, at most half full; removal
// shifts entries back, so probe chains never break.
//
// The array is tracked memory kept across roll-backs (a failed text must not
// free an index that outlives it). When it cannot grow the index says so
// (`usable` false) and its owner walks its table as it would without one.
#ifndef TVK_INTERPRETER_NAME_INDEX_H
#define TVK_INTERPRETER_NAME_INDEX_H

#include <cstddef>
#include <cstdint>

namespace interp {

struct name_index_entry_t {
    uintptr_t value;
    uint32_t hash;
    uint32_t used;  // 0: empty
};

struct name_index_t {
    name_index_entry_t* entries;
    uint32_t mask;   // entries - 1 (a power of two); 0 without array
    uint32_t count;
    bool failed;     // an insertion found no memory: the index is incomplete
};

uint32_t name_index_hash(const char* name, size_t length);
uint32_t name_index_hash(const char* name);

inline bool name_index_usable(const name_index_t* index) { return !index->failed; }

// Adds an entry; on failure the index turns unusable (its array kept, empty).
void name_index_insert(name_index_t* index, uint32_t hash, uintptr_t value);
// Removes the entry with that hash and value, if present.
void name_index_remove(name_index_t* index, uint32_t hash, uintptr_t value);
// Gives the entry with that hash and value another value, if present.
void name_index_replace(name_index_t* index, uint32_t hash, uintptr_t value, uintptr_t new_value);
// Empties the index and makes it usable again (the owner refills it).
void name_index_clear(name_index_t* index);
void name_index_free(name_index_t* index);
// Gives the array a tracked-memory mark.
void name_index_set_mark(const name_index_t* index, int mark);

// Calls `visit(value)` for each entry of that hash until it answers true;
// true when one did. Entries come in no particular order.
template <typename Visit>
bool name_index_find(const name_index_t* index, uint32_t hash, Visit visit) {
    if (!index->entries)
        return false;
    for (uint32_t at = hash & index->mask; index->entries[at].used; at = (at + 1) & index->mask)
        if (index->entries[at].hash == hash && visit(index->entries[at].value))
            return true;
    return false;
}

}  // namespace interp

#endif
