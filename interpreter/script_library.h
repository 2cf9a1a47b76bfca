// The scripts' C library: four groups of builtins (maths, standard input and
// output, standard library, strings) registered with script_add_builtinfunc.
// The engine set-up registers the groups in the order maths, stdio, stdlib,
// strings, and then declares the prototypes each table lists.
//
// Everything the library hands a script lives in script memory: allocated
// blocks, FILE handles, environment texts, result records. Every access it
// makes through a script pointer stays inside that pointer's area
// (script_lib_access.h).
#ifndef TVK_INTERPRETER_SCRIPT_LIBRARY_H
#define TVK_INTERPRETER_SCRIPT_LIBRARY_H

#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_lib_access.h"

namespace interp {

// Registration, once per group.
void register_math_builtins();
void register_stdio_builtins();
void register_stdlib_builtins();
void register_string_builtins();
// All four groups in the set-up's order.
void register_script_library();

// The groups' tables in registration order; `count` receives their length.
const script_lib_entry_t* math_builtin_table(int* count);
const script_lib_entry_t* stdio_builtin_table(int* count);
const script_lib_entry_t* stdlib_builtin_table(int* count);
const script_lib_entry_t* string_builtin_table(int* count);

}  // namespace interp

#endif
