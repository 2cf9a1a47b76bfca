// The preprocessor: turns the script texts handed to the interpreter into
// logical lines for the lexer. It keeps a stack of inputs (texts in memory and
// included files), reads one logical line at a time (comments removed, line
// splices joined, leading whitespace dropped), executes the directives define,
// undef, if, ifdef, ifndef, elif, else, endif, include, error and pragma, and
// macro-expands every other line. When the text is used up (the base input is
// on top) the output line ends with the byte 0xFF, the lexer's end marker.
//
// Every macro remembers the source name of the input that defined it, so
// that everything one named text defined can be removed again; marks cut the
// macro table, the include paths and the source names back after a failed
// text. All memory comes from the tracked allocator; the tables that outlive
// a text carry the keep mark, so a roll-back never frees them.
//
// Main thread only.
#ifndef TVK_INTERPRETER_PREPROCESSOR_H
#define TVK_INTERPRETER_PREPROCESSOR_H

#include <cstdint>

namespace interp {

// Descriptor of a text input (the base input has descriptor 0).
const int text_input_descriptor = -2;
// Included files nested inside one another at most.
const int max_include_nesting = 32;
// Macros whose expansions may be in progress inside one another.
const int macro_guard_size = 256;
// What macro expansion may make of one call, or add to one directive's
// operand; more is refused with a message.
const uint32_t max_expansion_bytes = 1u << 16;
// The end-of-text marker the lexer stops at.
const char end_of_text_marker = '\xFF';

// Inputs. 0 when a buffer cannot be had, else 1.
int init_preprocessor();
// The base input, named with the interpreter's own name (once, by
// init_preprocessor).
void push_base_input();
void push_input(int descriptor, const char* source_name, const char* shown_name);
// The text is not copied: it must live until it has been read.
void push_script_input(const char* text);
void push_named_input(const char* text, const char* source_name);
// A text of the interpreter's own (script_parseString, run_script_text):
// named "::script::" like the base input, outside the table of source names.
void push_interpreter_input(const char* text);
void pop_input();
// Reads and processes lines until one is ready for the lexer; the returned
// buffer stays valid until the next call.
const char* next_preprocessed_line();

// The top input: its line number and source name.
int preprocessor_line();
const char* preprocessor_source_name();
// The interpreter's own source name ("::script::"): held by the base input,
// the interpreter's anonymous texts and builtins. It is no entry of the table
// of source names, so no name a game gives its texts reaches it; compare it
// by address.
const char* interpreter_source_name();
// Inputs on the stack, the base included.
int input_depth();

// Macros.
void define_macro(char* text);
void define_macro_option(const char* text);
int find_macro(const char* name);
int macro_count();
void remove_macro_at(int index);
void remove_macros_of_source(const char* source_name);
// Removes the macros of those stored source names (nulls are passed over) as
// remove_macros_of_source would one name after the other, in one walk of the
// table: the macros that stay keep their order.
void remove_macros_of_sources(char* const* stored_names, uint32_t count);
// Macros looked at by the removals by source since the start (for tests
// that count their work).
uint64_t macro_removal_steps();
// The macro changes of a text: begun when its compilation begins (with the
// item mark of its roll-back), ended when it is done. Older macros that a
// running text takes away are kept until the outermost text has ended.
void begin_macro_changes(uint32_t item_mark);
void end_macro_changes();
// Takes the macro table back to an item mark: the macros defined since go,
// and those the current text (with the texts nested in it) took away come
// back in their places, with the replacements they had.
void undo_macro_changes(uint32_t item_mark);
void print_macro(int index, const char* name);
void show_macros_of_source(const char* source_name);
// The stored replacement of a macro (parameters as bytes -1, -2, ...) and its
// parameter count; null and -1 for an index out of range.
const char* macro_replacement(int index);
int macro_parameter_count(int index);

// Include paths.
int add_include_path(const char* directory);
int remove_include_path(const char* directory);
int include_path_count();
void print_include_paths();
// A roll-back to that item mark: the paths added since go, even when the
// text removed older ones first (the count alone would keep a freed one).
void drop_include_paths_from(uint32_t item_mark);

// Source names.
bool has_source_name(const char* name);
void remove_source_name(const char* name);
// Removes those stored source names as remove_source_name would one by one,
// in one walk of the list; a name not listed (or named again) turns null.
void remove_stored_source_names(char** stored_names, uint32_t count);
int source_name_count();
void print_source_names();
// The stored copy of a source name (added when absent), or null.
const char* intern_source_name(const char* name);
// The stored copy of a source name, or null when the table has none.
const char* stored_source_name(const char* name);

// Marks.
int save_preprocessor_marks();
void set_preprocessor_counts(int source_name_count, int include_path_count);
void reset_preprocessor_to_marks(int macro_count);
void mark_preprocessor_memory(int mark);

// The pointer-safety default that the pragmas set (1 safe, 0 unsafe).
int pointer_safety_default();
// Empties the pragmas' stack and makes pointers safe again (a fresh start).
void reset_pointer_safety();
// The declaration compiler's comment hook: while one is installed, the text
// of every comment read (without its delimiters) is handed to it. Null
// turns it off. The text lives until the hook returns.
typedef void (*comment_hook_t)(const char* text);
void set_comment_hook(comment_hook_t hook);

// The conditional state (for tests and the interactive commands).
int if_depth();
int skip_level();

// "Error: line %d: %s\n", every time; counts as an error of the text.
void preprocessor_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace interp

#endif
