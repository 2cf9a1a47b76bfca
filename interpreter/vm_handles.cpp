// The handle table: a growable array with a free list threaded through the
// released entries' cell words. Entry 0 stays free so that 0 is null.
#include "interpreter/vm_handles.h"

#include <cstring>

#include "interpreter/tracked_memory.h"

namespace interp {

// vm_handle_limit is one past the highest index ever handed out; every entry below it is either in
// use or on the free list.
vm_handle_t* vm_handle_table = nullptr;
uint32_t vm_handle_limit = 0;

namespace {

// Entries of the table allocated so far; the ones from vm_handle_limit up are zeroed and not yet
// handed out.
uint32_t handle_capacity = 0;
uint32_t first_free = 0;  // 0: none
uint32_t live_handles = 0;

// Doubles the capacity, starting at 64. For example, going from 64 to 128 zeroes entries 64 to 127
// and leaves the old entries as they were.
bool grow_table() {
    uint32_t capacity = handle_capacity ? handle_capacity * 2 : 64;
    // Entries are named by index, so the table may move when it grows; it
    // lives as long as the interpreter, whatever text made it grow.
    void* table = tracked_realloc(__FILE__, __LINE__, vm_handle_table, sizeof(vm_handle_t) * capacity);
    if (!table)
        return false;
    set_block_mark(__FILE__, __LINE__, table, tracked_mark_keep);
    vm_handle_table = static_cast<vm_handle_t*>(table);
    memset(vm_handle_table + handle_capacity, 0, sizeof(vm_handle_t) * (capacity - handle_capacity));
    handle_capacity = capacity;
    if (vm_handle_limit == 0)
        vm_handle_limit = 1;  // entry 0 is never handed out
    return true;
}

// Reuses the head of the free list first, reading the next free index from that entry's cell word.
// Otherwise it takes the next unused index. It answers 0 when the table cannot grow.
uint32_t new_handle(handle_kind_t kind) {
    uint32_t handle;
    if (first_free) {
        handle = first_free;
        first_free = vm_handle_table[handle].cell;
    } else {
        if (vm_handle_limit >= handle_capacity && !grow_table())
            return 0;
        handle = vm_handle_limit++;
    }
    // Clears what the free list left in the cell word, so a reused entry starts like a new one.
    memset(&vm_handle_table[handle], 0, sizeof(vm_handle_t));
    vm_handle_table[handle].kind = static_cast<uint8_t>(kind);
    live_handles++;
    return handle;
}

}  // namespace

// A function registered twice gets its first handle back through this linear scan. A null function
// gets 0.
uint32_t register_builtin(builtin_fn function) {
    if (!function)
        return 0;
    for (uint32_t handle = 1; handle < vm_handle_limit; handle++)
        if (vm_handle_table[handle].kind == handle_builtin && vm_handle_table[handle].builtin == function)
            return handle;
    uint32_t handle = new_handle(handle_builtin);
    if (handle)
        vm_handle_table[handle].builtin = function;
    return handle;
}

// There is no deduplication here: each call takes a fresh handle, and a null name is stored as "".
uint32_t register_script_function(const char* name, uint32_t cell_index) {
    uint32_t handle = new_handle(handle_function);
    if (handle) {
        vm_handle_table[handle].name = name ? name : "";
        vm_handle_table[handle].cell = cell_index;
    }
    return handle;
}

uint32_t register_code_block(code_t* code) {
    uint32_t handle = code ? new_handle(handle_code) : 0;
    if (handle)
        vm_handle_table[handle].code = code;
    return handle;
}

uint32_t register_switch_table(switch_table_t* table) {
    uint32_t handle = table ? new_handle(handle_switch) : 0;
    if (handle)
        vm_handle_table[handle].table = table;
    return handle;
}

uint32_t register_type_chain(const void* chain) {
    uint32_t handle = chain ? new_handle(handle_type) : 0;
    if (handle)
        vm_handle_table[handle].type = chain;
    return handle;
}

// Handle 0, indices out of range and entries already marked handle_free are ignored.
void release_handle(uint32_t handle) {
    if (handle == 0 || handle >= vm_handle_limit || vm_handle_table[handle].kind == handle_free)
        return;
    memset(&vm_handle_table[handle], 0, sizeof(vm_handle_t));
    // Pushes the entry onto the free list, so the next new_handle hands this index out again.
    vm_handle_table[handle].cell = first_free;
    first_free = handle;
    live_handles--;
}

uint32_t live_handle_count() { return live_handles; }

}  // namespace interp
