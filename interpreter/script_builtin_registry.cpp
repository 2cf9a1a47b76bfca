// Name table of registered builtins (see the header).
#include "interpreter/script_builtin_registry.h"

#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "interpreter/symbol_table.h"

namespace interp {

namespace {

struct builtin_name_t {
    char* name;
    uint32_t handle;
};

builtin_name_t* names = nullptr;
int name_count = 0;
int name_capacity = 0;

builtin_name_t* find_entry(const char* name) {
    for (int index = 0; index < name_count; index++)
        if (strcmp(names[index].name, name) == 0)
            return &names[index];
    return nullptr;
}

bool grow_table() {
    int capacity = name_capacity ? name_capacity * 2 : 64;
    void* grown = MemRealloc(names, sizeof(builtin_name_t) * size_t(capacity));
    if (!grown)
        return false;
    names = static_cast<builtin_name_t*>(grown);
    name_capacity = capacity;
    return true;
}

// A name registered anew drops what it declared before (the prototype of
// the earlier host function, or a script's own symbol of that name): calls
// compiled from now on reach the new host function, and the caller declares
// its prototype again.
void forget_declared_name(const char* name) {
    if (!symbol_environment())
        return;
    symbol_t* symbol = lookup_symbol(namespace_ordinary, name);
    if (symbol && symbol->level <= 1 && type_code(symbol->type) != type_code_undeclared)
        delete_symbol(symbol);
}

}  // namespace

uint32_t script_add_builtinfunc(const char* name, builtin_fn function) {
    if (!name || !function)
        return 0;
    uint32_t handle = register_builtin(function);
    if (!handle)
        return 0;
    if (builtin_name_t* entry = find_entry(name)) {
        if (entry->handle != handle)
            forget_declared_name(name);
        entry->handle = handle;
        return handle;
    }
    if (name_count == name_capacity && !grow_table())
        return 0;
    char* copy = MemStrdup(name);
    if (!copy)
        return 0;
    names[name_count++] = builtin_name_t{copy, handle};
    return handle;
}

uint32_t find_script_builtin(const char* name) {
    const builtin_name_t* entry = name ? find_entry(name) : nullptr;
    return entry ? entry->handle : 0;
}

int script_builtin_count() {
    return name_count;
}

void script_add_builtin_table(const script_lib_entry_t* table, int count) {
    for (int index = 0; index < count; index++)
        script_add_builtinfunc(table[index].name, table[index].function);
}

}  // namespace interp
