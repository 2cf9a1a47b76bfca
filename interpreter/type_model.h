// Type model: C types as chains of small nodes read from the outside in
// (pointer to, then array of 10, then char). Sizes are those of the script
// machine, not of the host: long and pointers take 4 bytes, a safe pointer
// (address, start, end) 12.
#ifndef TVK_INTERPRETER_TYPE_MODEL_H
#define TVK_INTERPRETER_TYPE_MODEL_H

#include <cstddef>
#include <cstdint>

namespace interp {

// Type codes.
enum : int {
    type_code_char = 2,
    type_code_uchar = 3,
    type_code_short = 4,
    type_code_ushort = 5,
    type_code_int = 6,
    type_code_enum = 7,
    type_code_uint = 8,
    type_code_long = 9,
    type_code_ulong = 10,
    type_code_longlong = 11,
    type_code_float = 12,
    type_code_double = 13,
    type_code_pointer = 14,
    type_code_void = 15,
    type_code_struct = 16,
    type_code_union = 17,
    type_code_value_at = 18,   // memory designated through a pointer
    type_code_array = 19,
    type_code_function = 20,
    type_code_declared_function = 21,
    type_code_command = 23,
    type_code_builtin = 24,
    type_code_varargs = 25,
    type_code_reference = 27,
    type_code_undeclared = 364,  // the lexer's identifier token code
};

// Qualifier bits.
const uint8_t qualifier_constant_value = 0x02;  // value held in the operand
const uint8_t qualifier_read_only = 0x04;       // const-qualified
const uint8_t qualifier_unsafe = 0x20;          // unsafe pointer (code 14)

// Sizes of the script machine.
const uint32_t safe_pointer_size = 12;
const uint32_t unsafe_pointer_size = 4;
const uint32_t max_array_bytes = 2147483647u;

struct type_node_t {
    uint16_t code;
    uint8_t borrowed;     // 1: the node does not own its data (a copy)
    uint8_t kept;         // 1: start of a shared tail
    uint8_t qualifiers;
    void* data;           // array count, struct_info_t*, or function information
    type_node_t* next;    // pointed-to, element or result type
};

// Structure information of a struct or union node (codes 16, 17), built by the
// declaration compiler. `size` and `alignment` stay 0 while incomplete.
struct struct_info_t {
    uint32_t member_count;
    uint32_t size;
    uint32_t alignment;
    uint32_t complete;
    type_node_t** member_types;  // member_count chains
    char** member_names;         // member_count texts
    uint32_t* member_offsets;    // member_count offsets
};

// The attached data of function nodes (codes 20, 21, 24) belongs to the
// declaration compiler; it installs how to free and compare it.
typedef void (*free_type_data_fn)(type_node_t* node);
typedef int (*same_function_type_fn)(const type_node_t* first, const type_node_t* second);
// Null restores the default: struct information is freed by
// free_struct_info; function information is left alone; function types are
// compatible only when they share their information.
void set_struct_info_release(free_type_data_fn release);
void set_function_info_release(free_type_data_fn release);
void set_function_type_comparer(same_function_type_fn compare);

// Pointer mode for new pointer nodes (the preprocessor's safe/unsafe
// pragmas): 1 safe (the default), 0 unsafe.
void set_new_pointer_safety(int safe);
int new_pointer_safety();

// Building and reading chains.
type_node_t* new_type_node();
type_node_t* make_type(int code, type_node_t* next);
void set_type_code(int code, type_node_t* node);
int type_code(const type_node_t* node);
void* type_data(const type_node_t* node);
type_node_t* append_type(type_node_t* chain, type_node_t* tail);
int last_type_code(const type_node_t* chain);
void* last_type_data(const type_node_t* chain);
void set_last_type_code(int code, type_node_t* chain);
int is_unsafe_pointer(const type_node_t* node);

// Element count of an array node (code 19), held in its data word.
long type_array_count(const type_node_t* node);
void set_type_array_count(type_node_t* node, long count);
struct_info_t* type_struct_info(const type_node_t* node);

// Copies and ownership.
type_node_t* copy_type_chain(const type_node_t* chain);
type_node_t* clone_type_chain(const type_node_t* chain);
type_node_t* copy_type_from_kept(const type_node_t* chain);
type_node_t* type_or_copy(type_node_t* type, const type_node_t* other);
void mark_type_kept(type_node_t* chain);
void set_type_borrowed(type_node_t* chain, int flag);
type_node_t* own_type_chain(type_node_t* chain);

// Freeing.
void free_type_node(type_node_t* node);
type_node_t* free_first_type(type_node_t* chain);
type_node_t* free_type_chain(type_node_t* chain);
// Frees a struct_info_t with its member chains, names and offsets (all
// tracked blocks).
void free_struct_info(struct_info_t* info);

// Measures.
uint32_t type_size(const type_node_t* chain);
uint32_t type_align(const type_node_t* chain);
// Sizes of char, short, int, long, long long, float, double, pointer.
uint32_t basic_type_size(int index);

// Comparisons: 1 or 0.
int types_compatible(const type_node_t* first, const type_node_t* second);
int types_compatible_decayed(const type_node_t* first, const type_node_t* second);
int same_pointer_safety(const type_node_t* first, const type_node_t* second);
int const_compatible(const type_node_t* first, const type_node_t* second);

// Writes the parameter list of a function node (codes 20, 21, 24) as text
// into `out` (at most size - 1 characters); installed by the declaration
// compiler, which owns the parameter records. Without one the list is empty.
typedef void (*function_parameters_text_fn)(const type_node_t* node, char* out, size_t size);
void set_function_parameters_text(function_parameters_text_fn text);

// The chain as text ("* ARY[10]char "), for messages and listings; writes at
// most size - 1 characters and returns buffer.
char* type_chain_text(const type_node_t* chain, char* buffer, size_t size);

}  // namespace interp

#endif
