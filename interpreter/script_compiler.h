// The script compiler: declarations, statements and expressions, read by
// recursive descent from the lexer's tokens and compiled into code blocks
// that the virtual machine runs.
//
// Every operand the parser has in hand carries its own code block, which
// leaves the operand's value (or, for an object reached through a pointer,
// its address) in the stack cell that is top when it starts; a binary
// operation places its right operand one cell higher ("bump 1") and pops.
// A statement leaves the stack as it found it, which is what a function's
// return relies on: its frame lies just below its first stack cell.
//
// Function values, builtins and callback stubs are virtual-machine handles;
// `@` binds a name to a script address, never to host memory.
//
// Main thread only.
#ifndef TVK_INTERPRETER_SCRIPT_COMPILER_H
#define TVK_INTERPRETER_SCRIPT_COMPILER_H

#include "interpreter/code_block.h"

namespace interp {

// Compiles the pushed text (the lexer must be started) until its end,
// appending the code of its top-level statements to `out`, then the halt.
void parse_top_level(code_t* out);

// Jump threading: every jump whose target is an unconditional jump, or a
// jump of its own kind, goes straight to where that chain ends. Function
// bodies get it when they are compiled, the top-level code at the end of
// parse_top_level.
void thread_jumps(code_t* code);
// Tests: 0 compiles without jump threading (to compare the threaded code
// with the code as written); 1 (the default) threads.
void set_jump_threading(int enabled);
// Every function body is optimised (peephole.h) when it is complete; the
// top-level code is not: it runs once. Tests: 0 leaves bodies as emitted (to
// compare them with the optimised code); 1 (the default) optimises.
void set_body_optimising(int enabled);

// The first comment written in a function's body (its description), or null.
struct symbol_t;
const char* function_comment(const symbol_t* function);

// Releases the compiler's per-text state (after a text, whatever its fate).
void reset_compiler_state();

// The receiver of each function definition's prototype text (null turns it
// off); the embedding passes it on (interp_set_function_prototype_reporter).
void set_function_prototype_reporter(void (*reporter)(const char* prototype));

}  // namespace interp

#endif
