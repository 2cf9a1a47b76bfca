// Interned text lists on tracked memory.
#include "interpreter/string_list.h"

#include <cstdio>
#include <cstring>

#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

char* copy_into_list(const string_list_t* list, const char* text) {
    size_t bytes = strlen(text) + 1;
    void* copy = list->in_script ? tracked_script_malloc_exempt(__FILE__, __LINE__, bytes)
                                 : tracked_malloc(__FILE__, __LINE__, bytes);
    if (copy)
        memcpy(copy, text, bytes);
    return static_cast<char*>(copy);
}

// Room for one more entry. The array lives as long as the list: a roll-back
// must not free it under the entries that stay.
bool reserve_entry(string_list_t* list) {
    if (list->count < list->capacity)
        return true;
    uint32_t capacity = list->capacity ? list->capacity * 2 : 8;
    void* entries = tracked_realloc(__FILE__, __LINE__, list->entries, sizeof(char*) * capacity);
    if (!entries)
        return false;
    set_block_mark(__FILE__, __LINE__, entries, tracked_mark_keep);
    list->entries = static_cast<char**>(entries);
    list->capacity = capacity;
    return true;
}

void index_entry(string_list_t* list, char* copy) {
    name_index_insert(&list->index, name_index_hash(copy), uintptr_t(copy));
}

void unindex_entry(string_list_t* list, char* copy) {
    name_index_remove(&list->index, name_index_hash(copy), uintptr_t(copy));
}

// Frees the entry's copy, taking it out of the index first.
void free_entry(string_list_t* list, char* copy) {
    unindex_entry(list, copy);
    tracked_free(__FILE__, __LINE__, copy);
}

// After the index ran out of memory: it is built again from the entries
// (and stays unusable while memory is still short).
void rebuild_index(string_list_t* list) {
    name_index_clear(&list->index);
    for (uint32_t i = 0; i < list->count && name_index_usable(&list->index); ++i)
        index_entry(list, list->entries[i]);
}

// Compares addresses only: a copy removed before is never read again.
bool remove_entry_at_address(string_list_t* list, char* copy) {
    for (uint32_t i = list->count; copy && i-- > 0;) {
        if (list->entries[i] != copy)
            continue;
        free_entry(list, copy);
        memmove(list->entries + i, list->entries + i + 1, sizeof(char*) * (list->count - i - 1));
        list->count--;
        return true;
    }
    return false;
}

}  // namespace

char* string_list_lookup(const string_list_t* list, const char* text) {
    if (!text)
        return nullptr;
    if (!name_index_usable(&list->index)) {
        int found = -1;
        for (uint32_t i = 0; i < list->count && found < 0; ++i)
            if (strcmp(list->entries[i], text) == 0)
                found = static_cast<int>(i);
        return found < 0 ? nullptr : list->entries[found];
    }
    char* copy = nullptr;
    name_index_find(&list->index, name_index_hash(text), [&](uintptr_t value) {
        char* candidate = reinterpret_cast<char*>(value);
        if (strcmp(candidate, text) != 0)
            return false;
        copy = candidate;
        return true;
    });
    return copy;
}

int string_list_find(const string_list_t* list, const char* text) {
    char* copy = string_list_lookup(list, text);
    if (!copy)
        return -1;
    // Texts added last are looked for most.
    for (uint32_t i = list->count; i-- > 0;)
        if (list->entries[i] == copy)
            return static_cast<int>(i);
    return -1;
}

char* string_list_add(string_list_t* list, const char* text) {
    if (!text)
        return nullptr;
    if (char* found = string_list_lookup(list, text))
        return found;
    if (!reserve_entry(list))
        return nullptr;
    char* copy = copy_into_list(list, text);
    if (!copy)
        return nullptr;
    list->entries[list->count++] = copy;
    if (!name_index_usable(&list->index))
        rebuild_index(list);
    else
        index_entry(list, copy);
    return copy;
}

bool string_list_hold(string_list_t* list, char* block) {
    // Each literal's block comes here once, as its text is kept, and is no
    // copy to find by its text: it stays out of the index, where many such
    // blocks of one text up to their zero would make one long probe chain
    // (a text of many such literals would cost their square).
    if (!block)
        return false;
    if (!reserve_entry(list))
        return false;
    list->entries[list->count++] = block;
    return true;
}

int string_list_remove(string_list_t* list, const char* text) {
    int found = string_list_find(list, text);
    if (found < 0)
        return -1;
    free_entry(list, list->entries[found]);
    memmove(list->entries + found, list->entries + found + 1,
            sizeof(char*) * (list->count - uint32_t(found) - 1));
    list->count--;
    return 1;
}

void string_list_remove_copies(string_list_t* list, char** copies, uint32_t count) {
    if (!name_index_usable(&list->index)) {
        for (uint32_t i = 0; i < count; ++i)
            if (!remove_entry_at_address(list, copies[i]))
                copies[i] = nullptr;
        return;
    }
    // Out of the index first: an entry still found there as itself stays.
    uint32_t removed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (copies[i] && string_list_lookup(list, copies[i]) == copies[i]) {
            unindex_entry(list, copies[i]);
            ++removed;
        } else {
            copies[i] = nullptr;
        }
    }
    if (removed == 0)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list->count; ++i)
        if (string_list_lookup(list, list->entries[i]) == list->entries[i])
            list->entries[kept++] = list->entries[i];
    list->count = kept;
    for (uint32_t i = 0; i < count; ++i)
        if (copies[i])
            tracked_free(__FILE__, __LINE__, copies[i]);
}

void string_list_pop_to(string_list_t* list, uint32_t count) {
    while (list->count > count) {
        --list->count;
        free_entry(list, list->entries[list->count]);
    }
}

void string_list_drop_items_from(string_list_t* list, uint32_t item_mark) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const tracked_block_t* record = tracked_record_of(list->entries[i]);
        if (record && record->item >= item_mark)
            free_entry(list, list->entries[i]);
        else
            list->entries[kept++] = list->entries[i];
    }
    list->count = kept;
}

void string_list_set_mark(const string_list_t* list, int mark) {
    name_index_set_mark(&list->index, mark);
    if (list->entries)
        set_block_mark(__FILE__, __LINE__, list->entries, mark);
    for (uint32_t i = 0; i < list->count; ++i)
        set_block_mark(__FILE__, __LINE__, list->entries[i], mark);
}

void string_list_print(const string_list_t* list) {
    for (uint32_t i = 0; i < list->count; ++i)
        printf("%s\n", list->entries[i]);
}

}  // namespace interp
