// Registration of host functions as script builtins, by name.
//
// The name is recorded with the builtin's handle (vm_handles.h) in a table of
// its own, so that the library groups can register themselves and callers
// (tests, the engine set-up) can find a builtin's handle by name. A script
// may call a registered name at once (with any arguments); declaring its
// prototype afterwards (script_parseString) gives it its type.
//
// A second registration of a name with another host function replaces it:
// the prototype declared for the earlier one is dropped with the name's
// symbol, so calls compiled later reach the new function; the caller
// declares the prototype again. Calls compiled before keep the old one.
#ifndef TVK_INTERPRETER_SCRIPT_BUILTIN_REGISTRY_H
#define TVK_INTERPRETER_SCRIPT_BUILTIN_REGISTRY_H

#include <cstdint>

#include "interpreter/script_embedding.h"
#include "interpreter/vm_handles.h"

namespace interp {

// Makes the name a builtin calling `function`; answers its handle (the value
// a call instruction names), 0 when memory ran out.
uint32_t script_add_builtinfunc(const char* name, builtin_fn function);
// Handle of the builtin registered under that name, 0 when none.
uint32_t find_script_builtin(const char* name);
// Number of names registered.
int script_builtin_count();

// Registers every entry of a table, in order.
void script_add_builtin_table(const script_lib_entry_t* table, int count);

}  // namespace interp

#endif
