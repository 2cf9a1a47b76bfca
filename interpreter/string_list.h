// A list of interned texts: one stored copy per distinct text, found by exact
// comparison, cut back to a count when a compilation is rolled back. The
// environment's string table and the preprocessor's table of source names
// are lists of this kind.
//
// Each list keeps an index of its copies by name, so that finding a text
// costs a probe, not a walk of every text listed before it (a game may name
// thousands of sources); while the index lacks memory the entries are walked.
//
// The stored copies never move while they are listed, so the pointer that
// `string_list_add` returns may be kept by symbols, macros and code. The
// copies of a list made for script memory lie where scripts can read them.
#ifndef TVK_INTERPRETER_STRING_LIST_H
#define TVK_INTERPRETER_STRING_LIST_H

#include <cstdint>

#include "interpreter/name_index.h"

namespace interp {

struct string_list_t {
    char** entries;
    uint32_t count;
    uint32_t capacity;
    uint8_t in_script;  // 1: the copies lie in script memory
    name_index_t index;  // the copies (values) by the hash of their text
};

// Index of an equal text, or -1.
int string_list_find(const string_list_t* list, const char* text);
// The stored copy of an equal text, or null.
char* string_list_lookup(const string_list_t* list, const char* text);
// The stored copy of the text, added at the end when absent; null when memory
// is short (the list is then unchanged).
char* string_list_add(string_list_t* list, const char* text);
// Lists a block of the list's own kind that it did not copy (a text with a
// zero inside, which no copy up to its zero could stand for) as its last
// entry: freed as the copies are. A look-up by text never finds it. False
// when memory is short (the list is then unchanged).
bool string_list_hold(string_list_t* list, char* block);
// Removes and frees the equal entry, closing the gap; 1 when found, else -1.
int string_list_remove(string_list_t* list, const char* text);
// Removes and frees those stored copies of the list in one walk of the
// entries, freed in the order given; the entries that stay keep their order,
// as one string_list_remove each would leave them. A copy the list does not
// hold (or named a second time) is set to null in `copies`. While the index
// lacks memory they are removed one by one.
void string_list_remove_copies(string_list_t* list, char** copies, uint32_t count);
// Frees entries from the end until `count` remain.
void string_list_pop_to(string_list_t* list, uint32_t count);
// Frees and removes the entries allocated at or after that item mark (a
// roll-back frees them anyway; the list must not keep them).
void string_list_drop_items_from(string_list_t* list, uint32_t item_mark);
// Gives the array and every copy the memory mark.
void string_list_set_mark(const string_list_t* list, int mark);
// One entry a line on standard output.
void string_list_print(const string_list_t* list);

}  // namespace interp

#endif
