// Interactive commands: besides declarations and statements, a text may
// hold commands at its top level. ":name operands" runs the command of that
// name, ":-X word" works on the include paths, "?" writes the help hint.
//
//   :rm a, b, 12      removes the symbols a and b (or the structure tags of
//                     those names) and frees the leaked memory item 12
//   :-L               lists the include paths
//   :-I directory     adds an include path, :-R directory removes one
//
// The bridge removes names from the interpreter by compiling ":rm name"
// through script_parseString. Reports go through script_error and
// script_warning, so a failing command fails its text like a compile error.
//
// Main thread only.
#ifndef TVK_INTERPRETER_SCRIPT_COMMANDS_H
#define TVK_INTERPRETER_SCRIPT_COMMANDS_H

#include "interpreter/symbol_table.h"

namespace interp {

// The handler of a command: reads its operands from the lexer; its result is
// not used.
typedef int (*command_handler_t)();

// Makes the name a command (namespace 0, type code 23, the handler as its
// value, scope level 1). Null when memory ran out.
symbol_t* add_command(const char* name, command_handler_t handler);
// Registers the commands of this system ("rm"); later calls do nothing.
void register_script_commands();

// The parser's side: after a top-level ':' reads the command name and runs
// it ("Unknown command", "Expected an command" otherwise). The namespace the
// lexer looks names up in is the same afterwards.
void run_command_item();
// A top-level '?': writes the help hint to standard output.
void write_help_hint();

// The handlers.
int rm_command();
int include_path_command();

// Skips white space of the current line and collects the following
// non-white characters (a backslash takes the next character literally).
// The text lives in a static buffer until the next call.
const char* read_command_word();

// Before a symbol with this type chain is removed: hands the ownership of
// each structure it owns to another symbol's node that borrows it, so that
// the structure survives for that symbol.
void transfer_shared_structures(type_node_t* chain);
// Type nodes the searches for a borrower have looked at since the start:
// tests count the work a removal costs with it.
uint64_t borrower_search_steps();

// 1 for the function codes 20, 21 and 24, else 0; and the opposite.
int is_function_type(int code);
int is_not_function_type(int code);

}  // namespace interp

#endif
