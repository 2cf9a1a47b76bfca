// The compile driver: the entry points that push a script text, compile it
// and roll everything back when it fails, with the environment they work in
// and its string table.
//
// Least version until the embedding is finished: a text is compiled whole
// (script_compiler.h) and, when it compiled, its top-level statements run
// at once; the top-level code is then discarded. What a failed text leaves
// is rolled back: its symbols, macros, strings, source names and tracked
// memory. Host messages, builtin registration by prototype and the
// interactive commands come with the embedding.
#ifndef TVK_INTERPRETER_SCRIPT_DRIVER_H
#define TVK_INTERPRETER_SCRIPT_DRIVER_H

#include <cstdint>

#include "interpreter/script_env.h"

// The one environment: created on first use (null when memory is short).
script_env_t* create_script_environment();
script_env_t* script_environment();

// Entry points. 0 when the text compiled, -1 when it failed (and was rolled
// back) or could not be pushed.
int script_parseString(const char* format, ...) __attribute__((format(printf, 1, 2)));
int run_script_text(const char* text);
int run_named_script_text(const char* text, const char* source_name);
// Compiles the pushed input.
void compile_and_run_input();
// 1 while compile_and_run_input works.
int script_busy();

// Removes unprintable bytes outside double quotes, in place.
void strip_unprintable(char* text);

// Roll-back to the marks recorded when the current compilation began.
void roll_back_run();
// A second set of marks, for going back to a chosen point (after the
// prelude, say): everything defined later goes, and the global cells get
// back the values they had.
void save_reset_marks();
void reset_to_marks();

// The environment's string table: interned texts in script memory.
int strings_find(const char* text);
char* strings_intern(const char* text);
int strings_remove(const char* text);
void strings_pop_to(uint32_t count);
void strings_set_mark(int mark);
void strings_list();
uint32_t strings_count();

#endif
