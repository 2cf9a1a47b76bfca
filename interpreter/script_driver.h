// The compile driver: the entry points that push a script text, compile it
// and roll everything back when it fails, with the environment they work in
// and its string table.
//
// A text is compiled whole (script_compiler.h) and, when it compiled and
// execute_top_level is set, its top-level statements run at once; the
// top-level code is then discarded. What a failed text leaves is rolled back:
// its symbols, macros, strings, source names and tracked memory. Messages go
// to the host callback of script_messages.h.
//
// Entries nest: a builtin (or a hook of the bridge) may hand a text to an
// entry point while a script runs. The inner text gets a code block of its
// own, its own run marks and its own failed state; the outer run's code,
// marks, locals and failed state are as they were when it returns.
//
// Main thread only.
#ifndef TVK_INTERPRETER_SCRIPT_DRIVER_H
#define TVK_INTERPRETER_SCRIPT_DRIVER_H

#include <cstdarg>
#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/script_env.h"

namespace interp {

// The one environment: created on first use (null when memory is short).
// Creation also installs the interpreter's reporter of memory errors
// (script_error) and registers the interactive commands.
script_env_t* create_script_environment();
script_env_t* script_environment();

// When 0, the top-level statements of a text are compiled but not run (the
// bridge clears it after its prelude and sets it around the texts whose
// statements must run), except while the controller's declaration flag
// (script_declaring, script_services.h) is raised. Initially 1.
extern int execute_top_level;
// The bridge takes the code of a function body it compiles through
// capture_function_code, captured_function_code and forget_captured_code()
// (code_block.h); a failed text forgets what it captured.

// Entry points. 0 when the text compiled, -1 when it failed (and was rolled
// back) or could not be pushed.
int script_parseString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// script_parseString with its arguments as a list (which it consumes).
int script_parse_format(const char* format, va_list arguments);
int run_script_text(const char* text);
int run_named_script_text(const char* text, const char* source_name);
// Compiles the pushed input and runs its top-level code (when it compiled and
// execute_top_level is set); rolls the text back when it failed.
void compile_and_run_input();
// Releases the code block of the current entry (its switch tables and type
// chains with it); the block of an outer entry is left alone.
void discard_top_level_code();
// 1 while compile_and_run_input works.
int script_busy();

// Removes unprintable bytes outside double quotes, in place.
void strip_unprintable(char* text);

// Roll-back to the marks recorded when the current compilation began.
void roll_back_run();
// Sets the environment's local top (cells of the local area in use).
void set_local_top(uint32_t count);
// A second set of marks, for going back to a chosen point (after the
// prelude, say): everything defined later goes, and the global cells get
// back the values they had.
void save_reset_marks();
void reset_to_marks();

// The environment's string table: interned texts in script memory.
int strings_find(const char* text);
char* strings_intern(const char* text);
// Lists a literal's own block (a text with a zero inside), popped as the
// interned texts are; false when memory is short.
bool strings_hold(char* block);
int strings_remove(const char* text);
void strings_pop_to(uint32_t count);
void strings_set_mark(int mark);
void strings_list();
uint32_t strings_count();

}  // namespace interp

#endif
