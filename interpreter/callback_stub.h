// Callback stubs: how a host builtin calls a script function it was given.
//
// When a script passes one of its functions (or a builtin) as an argument to
// a builtin, the compiler builds, once per function, a small code block that
// calls the function with each parameter's default value (zero of its type)
// and halts with the result. The builtin receives the stub's handle as the
// address word of a pointer argument and runs it with `run_callback_stub`.
// A builtin passed the same way arrives as its own handle (it needs no
// stub), and the runner calls it without arguments. Functions taking
// variable arguments have no defaults to pass and get no stub. Main thread
// only.
#ifndef TVK_INTERPRETER_CALLBACK_STUB_H
#define TVK_INTERPRETER_CALLBACK_STUB_H

#include <cstdint>

#include "interpreter/code_block.h"

namespace interp {

struct type_node_t;

// The stub of the function named by `function_handle` (a script function's
// or a builtin's handle) whose type is `type`; built on first use and kept
// until the function is released. 0 after reporting when the function cannot
// have one (varargs parameters, a structure result) or memory ran out.
uint32_t build_callback_stub(uint32_t function_handle, const type_node_t* type);
// The stub built for that function, 0 when none.
uint32_t find_callback_stub(uint32_t function_handle);
// Frees the stub of a function that goes away (nothing when it has none).
void release_callback_stub(uint32_t function_handle);
// Number of stubs alive (tests).
int callback_stub_count();

// Runs a stub (or calls a builtin by its handle) from a builtin, or from host
// code between runs, in the interpreter's environment; the callee's result
// goes to `result`. 1 when the call returned, 0 when the handle names no stub
// nor builtin, or the run ended early.
int run_callback_stub(uint32_t stub_handle, val_t* result);

}  // namespace interp

#endif
