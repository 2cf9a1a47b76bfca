// Type model: type chains, their sizes, copies and compatibility.
#include "interpreter/type_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

// Release hook for owned structure and union data; free_type_node falls back to
// default_struct_release (free_struct_info) while it is null.
free_type_data_fn struct_info_release = nullptr;
// Release hook for owned function data; while it is null, free_type_node leaves a function node's
// data alone.
free_type_data_fn function_info_release = nullptr;
// When installed, functions_compatible leaves the whole decision to it; without it two function
// nodes match only when they share the same data pointer.
same_function_type_fn function_type_comparer = nullptr;
// Pointer mode read by apply_pointer_mode whenever a code is set: 1 clears qualifier_unsafe on a
// new pointer node, 0 sets it. Nodes made by copy_node keep the source's qualifiers instead.
int pointers_safe = 1;

// Size/alignment of char, short, int, long, long long, float, double, pointer.
const uint32_t basic_sizes[8] = {1, 2, 4, 4, 8, 4, 8, 4};

// Function, declared function and builtin are the three codes whose data free_type_node hands to
// function_info_release, and at which chains_compatible stops walking and defers to
// functions_compatible.
bool is_function_code(int code) {
    return code == type_code_function || code == type_code_declared_function ||
           code == type_code_builtin;
}

bool is_aggregate_code(int code) {
    return code == type_code_struct || code == type_code_union;
}

bool is_pointer_or_array(const type_node_t* node) {
    return node && (node->code == type_code_pointer || node->code == type_code_array);
}

// True for a pointer to void: its next node is void. It lets void* match any other pointer without
// comparing what lies behind.
bool points_to_void(const type_node_t* node) {
    return node && node->next && node->next->code == type_code_void;
}

// Only pointer nodes are touched; the mode is the one in force at the moment the code is set, so
// changing pointers_safe later does not alter existing nodes.
void apply_pointer_mode(type_node_t* node) {
    if (node->code != type_code_pointer)
        return;
    if (pointers_safe)
        node->qualifiers &= static_cast<uint8_t>(~qualifier_unsafe);
    else
        node->qualifiers |= qualifier_unsafe;
}

// The new node starts zeroed (tracked_malloc zeroes), so its next is null; data is shared with the
// source, not duplicated, and the borrowed flag passed in decides which of the two nodes may
// release it.
type_node_t* copy_node(const type_node_t* source, uint8_t borrowed) {
    type_node_t* node = new_type_node();
    if (!node)
        return nullptr;
    node->code = source->code;
    node->borrowed = borrowed;
    node->kept = source->kept;
    node->qualifiers = source->qualifiers;
    node->data = source->data;
    return node;
}

// Copies a chain; `keep_flag` keeps each source node's borrowed flag,
// otherwise every copy is borrowed.
type_node_t* copy_chain(const type_node_t* chain, bool keep_flag) {
    // Appending through a pointer to the last link adds each copy in one step and keeps the source
    // order.
    type_node_t* head = nullptr;
    type_node_t** link = &head;
    for (; chain; chain = chain->next) {
        type_node_t* node = copy_node(chain, keep_flag ? chain->borrowed : 1);
        // On a failed node the copies made so far are freed; free_type_chain returns null, so the
        // caller gets null for the whole chain.
        if (!node)
            return free_type_chain(head);
        *link = node;
        link = &node->next;
    }
    return head;
}

void default_struct_release(type_node_t* node) {
    free_struct_info(static_cast<struct_info_t*>(node->data));
}

// Structures being compared right now: a self-referential structure
// (struct node { struct node* next; }) would otherwise recurse forever. A pair
// met again while still open is taken as compatible; the other members decide.
std::vector<std::pair<const struct_info_t*, const struct_info_t*>> open_struct_pairs;

// Type comparisons open at once (types_compatible).
int open_comparisons = 0;
// Bound for open_comparisons in types_compatible.
const int max_comparison_depth = 1024;

// Linear scan over the open pairs; pairs are ordered, so (a, b) and (b, a) are separate entries.
bool pair_is_open(const struct_info_t* first, const struct_info_t* second) {
    for (const auto& pair : open_struct_pairs)
        if (pair.first == first && pair.second == second)
            return true;
    return false;
}

// Two null names are equal; a null name never equals a present one.
bool same_name(const char* first, const char* second) {
    if (!first || !second)
        return first == second;
    return strcmp(first, second) == 0;
}

// Identical info pointers match at once; differing member counts fail at once. Otherwise members
// are compared pairwise by name and type. Example: comparing two distinct struct node { struct
// node* next; } reaches the same pair again through next's pointed-to type while it is still open,
// answers 1 there, and the match is then decided by the names alone.
int structs_compatible(const type_node_t* first, const type_node_t* second) {
    const struct_info_t* a = static_cast<const struct_info_t*>(first->data);
    const struct_info_t* b = static_cast<const struct_info_t*>(second->data);
    if (a == b)
        return 1;
    if (!a || !b || a->member_count != b->member_count)
        return 0;
    if (pair_is_open(a, b))
        return 1;
    // Pushed before the members are compared and popped after, so a pair counts as open only
    // during its own comparison; a later comparison of the same pair is worked out again.
    open_struct_pairs.emplace_back(a, b);
    int compatible = 1;
    // The loop stops at the first member whose name or type differs.
    for (uint32_t i = 0; compatible && i < a->member_count; ++i) {
        compatible = same_name(a->member_names ? a->member_names[i] : nullptr,
                               b->member_names ? b->member_names[i] : nullptr) &&
                     types_compatible(a->member_types ? a->member_types[i] : nullptr,
                                      b->member_types ? b->member_types[i] : nullptr);
    }
    open_struct_pairs.pop_back();
    return compatible;
}

int functions_compatible(const type_node_t* first, const type_node_t* second) {
    if (function_type_comparer)
        return function_type_comparer(first, second) ? 1 : 0;
    return first->data == second->data ? 1 : 0;
}

bool is_int_or_enum(int code) {
    return code == type_code_int || code == type_code_enum;
}

// long and unsigned long take 4 bytes like int; a pointer takes unsafe_pointer_size or
// safe_pointer_size by its qualifier; void, structures, functions and the other codes give 0 here.
uint32_t scalar_size(int code, const type_node_t* node) {
    switch (code) {
    case type_code_char: case type_code_uchar: return 1;
    case type_code_short: case type_code_ushort: return 2;
    case type_code_int: case type_code_enum: case type_code_uint: return 4;
    case type_code_long: case type_code_ulong: return 4;
    case type_code_longlong: return 8;
    case type_code_float: return 4;
    case type_code_double: return 8;
    case type_code_pointer:
        return (node->qualifiers & qualifier_unsafe) ? unsafe_pointer_size : safe_pointer_size;
    default: return 0;
    }
}

// Truncating append: `used` is the text length so far. snprintf returns the length it wanted, so
// std::min keeps used at most size - 1. Example: size 8, used 5, text "abcd": "ab" is written,
// snprintf returns 4, used becomes 5 + min(4, 2) = 7, and the next call returns at once because 7
// + 1 >= 8.
void append_text(char* buffer, size_t size, size_t* used, const char* text) {
    if (*used + 1 >= size)
        return;
    int written = snprintf(buffer + *used, size - *used, "%s", text);
    if (written > 0)
        *used += std::min(static_cast<size_t>(written), size - *used - 1);
}

}  // namespace

void set_struct_info_release(free_type_data_fn release) {
    struct_info_release = release;
}

void set_function_info_release(free_type_data_fn release) {
    function_info_release = release;
}

void set_function_type_comparer(same_function_type_fn compare) {
    function_type_comparer = compare;
}

// Affects only nodes whose code is set afterwards (make_type, set_type_code).
void set_new_pointer_safety(int safe) {
    pointers_safe = safe ? 1 : 0;
}

int new_pointer_safety() {
    return pointers_safe;
}

// Type nodes are native blocks, counted in the total but never shrunk by the ceiling; zeroing
// gives every field, next included, a starting value of zero.
type_node_t* new_type_node() {
    // Mark 2: a roll-back of a failed text never frees a type node; the
    // node's owner frees it.
    void* node = tracked_malloc("", __LINE__, sizeof(type_node_t));
    if (node)
        set_block_mark("", __LINE__, node, tracked_mark_keep);
    else
        // Many callers take a missing copy for "no type" and would emit
        // code without one: the text must fail instead.
        tracked_report_error("Out of memory");
    return static_cast<type_node_t*>(node);
}

// The code goes through set_type_code so a new pointer node takes the current pointer mode.
type_node_t* make_type(int code, type_node_t* next) {
    type_node_t* node = new_type_node();
    if (!node)
        return nullptr;
    node->next = next;
    set_type_code(code, node);
    return node;
}

void set_type_code(int code, type_node_t* node) {
    if (!node)
        return;
    node->code = static_cast<uint16_t>(code);
    apply_pointer_mode(node);
}

int type_code(const type_node_t* node) {
    return node ? node->code : -1;
}

void* type_data(const type_node_t* node) {
    return node ? node->data : nullptr;
}

// Walks to the chain's last node, so the cost grows with the chain's length; an empty chain simply
// yields the tail.
type_node_t* append_type(type_node_t* chain, type_node_t* tail) {
    if (!chain)
        return tail;
    type_node_t* last = chain;
    while (last->next)
        last = last->next;
    last->next = tail;
    return chain;
}

static const type_node_t* last_node(const type_node_t* chain) {
    if (!chain)
        return nullptr;
    while (chain->next)
        chain = chain->next;
    return chain;
}

int last_type_code(const type_node_t* chain) {
    return type_code(last_node(chain));
}

void* last_type_data(const type_node_t* chain) {
    return type_data(last_node(chain));
}

void set_last_type_code(int code, type_node_t* chain) {
    set_type_code(code, const_cast<type_node_t*>(last_node(chain)));
}

int is_unsafe_pointer(const type_node_t* node) {
    return node && node->code == type_code_pointer && (node->qualifiers & qualifier_unsafe);
}

// An array node keeps its element count in the data pointer itself, not behind it; free_type_node
// never releases it because arrays are neither function nor aggregate codes.
long type_array_count(const type_node_t* node) {
    return node ? static_cast<long>(reinterpret_cast<intptr_t>(node->data)) : 0;
}

void set_type_array_count(type_node_t* node, long count) {
    if (node)
        node->data = reinterpret_cast<void*>(static_cast<intptr_t>(count));
}

// Null for anything but a structure or union node, so callers need not check the code first.
struct_info_t* type_struct_info(const type_node_t* node) {
    if (!node || !is_aggregate_code(node->code))
        return nullptr;
    return static_cast<struct_info_t*>(node->data);
}

// Every copy is borrowed, so freeing the copy never releases data the source owns.
type_node_t* copy_type_chain(const type_node_t* chain) {
    return copy_chain(chain, false);
}

// Each copy keeps its source node's borrowed flag as it is.
type_node_t* clone_type_chain(const type_node_t* chain) {
    return copy_chain(chain, true);
}

// Leading nodes that are not kept are skipped; the copy starts at the first kept node and runs to
// the end. Null when no node is kept.
type_node_t* copy_type_from_kept(const type_node_t* chain) {
    while (chain && !chain->kept)
        chain = chain->next;
    return chain ? copy_type_chain(chain) : nullptr;
}

type_node_t* type_or_copy(type_node_t* type, const type_node_t* other) {
    return type ? type : copy_type_chain(other);
}

void mark_type_kept(type_node_t* chain) {
    for (; chain; chain = chain->next)
        chain->kept = 1;
}

void set_type_borrowed(type_node_t* chain, int flag) {
    for (; chain; chain = chain->next)
        chain->borrowed = static_cast<uint8_t>(flag);
}

// Replaces the nodes in front of the first kept node by fresh copies, in the
// same order, so that the chain's own part can be changed without touching
// the shared tail. The replaced nodes become borrowed and are freed, leaving
// their data to the copies.
type_node_t* own_type_chain(type_node_t* chain) {
    // A null chain or one whose head is already kept comes back unchanged. Example: P -> A -> S
    // with only S kept becomes P' -> A' -> S, where P' and A' carry the borrowed flags P and A
    // had, so ownership of their data passes to the copies.
    if (!chain || chain->kept)
        return chain;
    type_node_t* head = nullptr;
    type_node_t** link = &head;
    type_node_t* node = chain;
    while (node && !node->kept) {
        type_node_t* copy = copy_node(node, node->borrowed);
        if (!copy) {
            *link = node;  // out of memory: keep the rest as it is
            return head;
        }
        // Read before the free, since the node's memory is gone afterwards.
        type_node_t* next = node->next;
        node->borrowed = 1;
        free_type_node(node);
        *link = copy;
        link = &copy->next;
        node = next;
    }
    *link = node;
    return head;
}

// Data is released only by an unborrowed node with a function or aggregate code; array counts and
// other codes' data are never passed to a release hook.
void free_type_node(type_node_t* node) {
    if (!node)
        return;
    if (!node->borrowed && node->data) {
        if (is_function_code(node->code)) {
            if (function_info_release)
                function_info_release(node);
        } else if (is_aggregate_code(node->code)) {
            (struct_info_release ? struct_info_release : default_struct_release)(node);
        }
    }
    tracked_free("", __LINE__, node);
}

type_node_t* free_first_type(type_node_t* chain) {
    if (!chain)
        return nullptr;
    type_node_t* next = chain->next;
    free_type_node(chain);
    return next;
}

// Always returns null, so callers can write `chain = free_type_chain(chain)` and copy_chain can
// return its result on failure.
type_node_t* free_type_chain(type_node_t* chain) {
    while (chain)
        chain = free_first_type(chain);
    return nullptr;
}

// Each member's type chain is freed with its own borrowed flags, then the member names, the three
// arrays and the info block itself.
void free_struct_info(struct_info_t* info) {
    if (!info)
        return;
    for (uint32_t i = 0; i < info->member_count; ++i) {
        if (info->member_types)
            free_type_chain(info->member_types[i]);
        if (info->member_names)
            tracked_free("", __LINE__, info->member_names[i]);
    }
    tracked_free("", __LINE__, info->member_types);
    tracked_free("", __LINE__, info->member_names);
    tracked_free("", __LINE__, info->member_offsets);
    tracked_free("", __LINE__, info);
}

namespace {

// The size of what is not an array (0 for nothing).
uint32_t element_size(const type_node_t* chain) {
    // Structures and unions take info->size (0 with no info); scalars and pointers come from
    // scalar_size; void, functions and other codes give 0.
    if (!chain)
        return 0;
    if (chain->code == type_code_struct || chain->code == type_code_union) {
        const struct_info_t* info = static_cast<const struct_info_t*>(chain->data);
        return info ? info->size : 0;
    }
    return scalar_size(chain->code, chain);
}

// The size of one array level over elements of `element` bytes.
uint32_t array_size(const type_node_t* array, uint64_t element) {
    // The overflow test divides instead of multiplying, so it cannot wrap. With element 0 it is
    // skipped and the result is 0. On failure the error is reported and 4 is returned so sizing
    // can go on. Example: element 8, count 3 gives 24.
    long count = type_array_count(array);
    // A negative count cannot come from a correct declaration; it is
    // treated like an oversized one instead of wrapping.
    bool too_large = count < 0 || (element != 0 && static_cast<uint64_t>(count) > max_array_bytes / element);
    if (too_large) {
        tracked_report_error("Ilegal array size specified (max=%ld bytes)", static_cast<long>(max_array_bytes));
        return 4;
    }
    return static_cast<uint32_t>(element * static_cast<uint64_t>(count));
}

}  // namespace

// value_at nodes are skipped wherever they sit before the base. Example: int[3][4] is ARY[3] ->
// ARY[4] -> int; arrays holds both levels, the base gives 4, the inner level gives 16, the outer
// gives 48.
uint32_t type_size(const type_node_t* chain) {
    // Arrays of arrays are sized from the innermost level out, by a loop: a
    // chain that typedefs built may be as long as the text.
    std::vector<const type_node_t*> arrays;
    for (;;) {
        while (chain && chain->code == type_code_value_at)
            chain = chain->next;
        if (!chain || chain->code != type_code_array)
            break;
        arrays.push_back(chain);
        chain = chain->next;
    }
    uint32_t size = element_size(chain);
    for (size_t i = arrays.size(); i-- > 0;)
        size = array_size(arrays[i], size);
    return size;
}

// Arrays align like their elements; a pointer aligns to 4 whatever its safety; a structure or
// union uses its info's alignment; a scalar aligns to its size.
uint32_t type_align(const type_node_t* chain) {
    while (chain && (chain->code == type_code_value_at || chain->code == type_code_array))
        chain = chain->next;
    if (!chain)
        return 0;
    if (chain->code == type_code_pointer)
        return 4;
    if (is_aggregate_code(chain->code)) {
        const struct_info_t* info = static_cast<const struct_info_t*>(chain->data);
        return info ? info->alignment : 0;
    }
    return scalar_size(chain->code, chain);
}

// Index order follows the table above: char, short, int, long, long long, float, double, pointer;
// anything outside 0..7 gives 0.
uint32_t basic_type_size(int index) {
    if (index < 0 || index >= 8)
        return 0;
    return basic_sizes[index];
}

namespace {

// Walks both chains in step and matches only when both end together. int and enum are
// interchangeable; pointer and array codes must agree, array counts are not compared, and void*
// against any pointer ends the walk with 1. Two union nodes pass on their code alone. A function
// pair decides the rest of the comparison.
int chains_compatible(const type_node_t* first, const type_node_t* second) {
    while (first && second) {
        int a = first->code;
        int b = second->code;
        if (is_int_or_enum(a) && is_int_or_enum(b)) {
            // int and enum match each other.
        } else if (a == type_code_pointer || a == type_code_array) {
            if (a != b)
                return 0;
            if (a == type_code_pointer && (points_to_void(first) || points_to_void(second)))
                return 1;
        } else if (a == type_code_struct && b == type_code_struct) {
            if (!structs_compatible(first, second))
                return 0;
        } else if (is_function_code(a) && is_function_code(b)) {
            return functions_compatible(first, second);
        } else if (a != b) {
            return 0;
        }
        first = first->next;
        second = second->next;
    }
    return first == nullptr && second == nullptr;
}

}  // namespace

// Depth counts nested calls only: the counter goes up before the chains are compared and back down
// after, so sequential comparisons never accumulate.
int types_compatible(const type_node_t* first, const type_node_t* second) {
    // Members of structures and parameters of functions are compared by
    // recursion, and typedefs may nest them as deep as a text is long: a
    // comparison deeper than the bound is taken as a mismatch.
    if (open_comparisons >= max_comparison_depth)
        return 0;
    ++open_comparisons;
    int compatible = chains_compatible(first, second);
    --open_comparisons;
    return compatible;
}

// At top level a pointer and an array are taken alike and what they lead to is compared. Example:
// int* against int[5] compares int with int and gives 1; void* against any pointer gives 1.
int types_compatible_decayed(const type_node_t* first, const type_node_t* second) {
    if (is_pointer_or_array(first) && is_pointer_or_array(second)) {
        if (first->code == type_code_pointer && second->code == type_code_pointer &&
            (points_to_void(first) || points_to_void(second)))
            return 1;
        return types_compatible(first->next, second->next);
    }
    return types_compatible(first, second);
}

// Compares the unsafe bit level by level while the codes agree; the first differing code or the
// end of either chain stops the walk with 1.
int same_pointer_safety(const type_node_t* first, const type_node_t* second) {
    for (; first && second && first->code == second->code;
         first = first->next, second = second->next) {
        if ((first->qualifiers & qualifier_unsafe) != (second->qualifiers & qualifier_unsafe))
            return 0;
    }
    return 1;
}

// Fails only where the second chain has qualifier_constant_value at a level the first lacks it;
// surplus levels of the longer chain are not looked at.
int const_compatible(const type_node_t* first, const type_node_t* second) {
    for (; first && second; first = first->next, second = second->next) {
        if (!(first->qualifiers & qualifier_constant_value) &&
            (second->qualifiers & qualifier_constant_value))
            return 0;
    }
    return 1;
}

namespace {
function_parameters_text_fn parameters_text = nullptr;

// The parameter list is built in a 256-byte local buffer, so it is cut to that length before being
// appended.
void append_function(char* buffer, size_t size, size_t* used, const char* prefix, const type_node_t* node) {
    append_text(buffer, size, used, prefix);
    append_text(buffer, size, used, "Func (");
    if (parameters_text) {
        char list[256];
        list[0] = '\0';
        parameters_text(node, list, sizeof list);
        append_text(buffer, size, used, list);
    }
    append_text(buffer, size, used, ") returning ");
}
}  // namespace

void set_function_parameters_text(function_parameters_text_fn text) { parameters_text = text; }

// Writes the nodes front to back, so a pointer to int reads "* int ". Codes with no case, such as
// value_at, add nothing. A null buffer or a size of 0 is returned untouched.
char* type_chain_text(const type_node_t* chain, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    size_t used = 0;
    char number[64];
    for (; chain; chain = chain->next) {
        switch (chain->code) {
        case type_code_char: append_text(buffer, size, &used, "char "); break;
        case type_code_uchar: append_text(buffer, size, &used, "unsigned char "); break;
        case type_code_short: append_text(buffer, size, &used, "short "); break;
        case type_code_ushort: append_text(buffer, size, &used, "unsigned short "); break;
        case type_code_int: append_text(buffer, size, &used, "int "); break;
        case type_code_enum: append_text(buffer, size, &used, "enum "); break;
        case type_code_uint: append_text(buffer, size, &used, "unsigned "); break;
        case type_code_long: append_text(buffer, size, &used, "long int "); break;
        case type_code_ulong: append_text(buffer, size, &used, "unsigned long int "); break;
        case type_code_longlong: append_text(buffer, size, &used, "long long "); break;
        case type_code_float: append_text(buffer, size, &used, "float "); break;
        case type_code_double: append_text(buffer, size, &used, "double "); break;
        case type_code_pointer:
            if (chain->qualifiers & qualifier_unsafe)
                append_text(buffer, size, &used, "unsafe ");
            append_text(buffer, size, &used, "* ");
            break;
        case type_code_void: append_text(buffer, size, &used, "void "); break;
        case type_code_struct:
        case type_code_union:
            // The size shown is type_size of the node itself, which for a structure or union is
            // its info's size.
            snprintf(number, sizeof number, "%s: size  %u bytes",
                     chain->code == type_code_struct ? "struct" : "union", type_size(chain));
            append_text(buffer, size, &used, number);
            break;
        case type_code_array:
            snprintf(number, sizeof number, "ARY[%ld]", type_array_count(chain));
            append_text(buffer, size, &used, number);
            break;
        case type_code_function: append_function(buffer, size, &used, "", chain); break;
        case type_code_declared_function: append_function(buffer, size, &used, "dec_", chain); break;
        case type_code_builtin: append_function(buffer, size, &used, "Builtin ", chain); break;
        case type_code_varargs: append_text(buffer, size, &used, "..."); break;
        case type_code_reference: append_text(buffer, size, &used, "Reference "); break;
        case type_code_undeclared: append_text(buffer, size, &used, "Identifier "); break;
        default: break;
        }
    }
    return buffer;
}

}  // namespace interp
