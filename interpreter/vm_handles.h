// Handles: 32-bit names for the native objects that compiled code and script
// values refer to (host builtins, script functions, code blocks, switch
// tables, type chains). A script can forge any 32-bit value, so the virtual
// machine never follows a native pointer taken from a cell or an operand; it
// looks the handle up here, and a handle that is unknown, released or of the
// wrong kind names nothing. Handle 0 is the null handle.
#ifndef TVK_INTERPRETER_VM_HANDLES_H
#define TVK_INTERPRETER_VM_HANDLES_H

#include <cstdint>

#include "interpreter/code_block.h"

namespace interp {

enum handle_kind_t {
    handle_free = 0,
    handle_builtin,   // a host function
    handle_function,  // a script function: its name and its global cell
    handle_code,      // a code block
    handle_switch,    // a switch table
    handle_type       // a type chain
};

// Switch table: entry 0 is the default distance; for odd i below count,
// entry i is a case value and entry i + 1 its distance.
struct switch_table_t {
    uint32_t count;
    val_t* entries;
};

struct vm_handle_t {
    uint8_t kind;
    uint32_t cell;         // handle_function: index of its global cell
    union {
        builtin_fn builtin;
        const char* name;  // handle_function
        code_t* code;
        switch_table_t* table;
        const void* type;
    };
};

// The table (read inline by the virtual machine).
extern vm_handle_t* vm_handle_table;
extern uint32_t vm_handle_limit;

// Registration; 0 when memory ran out. A host function registered twice
// keeps its first handle.
uint32_t register_builtin(builtin_fn function);
uint32_t register_script_function(const char* name, uint32_t cell_index);
uint32_t register_code_block(code_t* code);
uint32_t register_switch_table(switch_table_t* table);
uint32_t register_type_chain(const void* chain);
// Frees the handle for reuse (the object itself is the caller's).
void release_handle(uint32_t handle);
// Number of live handles.
uint32_t live_handle_count();

// The entry of a live handle of that kind, or null.
inline const vm_handle_t* find_handle(uint32_t handle, handle_kind_t kind) {
    if (handle == 0 || handle >= vm_handle_limit)
        return nullptr;
    const vm_handle_t* entry = &vm_handle_table[handle];
    return entry->kind == kind ? entry : nullptr;
}
inline builtin_fn builtin_of_handle(uint32_t handle) {
    const vm_handle_t* entry = find_handle(handle, handle_builtin);
    return entry ? entry->builtin : nullptr;
}
inline code_t* code_of_handle(uint32_t handle) {
    const vm_handle_t* entry = find_handle(handle, handle_code);
    return entry ? entry->code : nullptr;
}
inline switch_table_t* switch_table_of_handle(uint32_t handle) {
    const vm_handle_t* entry = find_handle(handle, handle_switch);
    return entry ? entry->table : nullptr;
}
inline const void* type_chain_of_handle(uint32_t handle) {
    const vm_handle_t* entry = find_handle(handle, handle_type);
    return entry ? entry->type : nullptr;
}

}  // namespace interp

#endif
