// The interpreter's one door for its host: everything the script bridge and
// the game controller need (compile a text, run a compiled function, declare,
// bind and forget names, script memory, messages and hooks) and nothing of
// the compiler's own structures. The rest of the interpreter lives in
// namespace interp and is none of the host's business.
//
// Script addresses are 32-bit addresses in script memory (script_memory.h,
// part of this door); a host pointer is never handed to a script. The value
// cells builtins read and return are those of script_value.h (also part of
// this door).
//
// Every call is for the main thread, unless its comment says otherwise. A
// call that fails says so by its answer (-1, 0, false or null) and reports
// through the message callback when the interpreter itself found the fault.
#ifndef TVK_INTERPRETER_SCRIPT_EMBEDDING_H
#define TVK_INTERPRETER_SCRIPT_EMBEDDING_H

#include <cstdint>

#include "interpreter/script_memory.h"
#include "interpreter/script_value.h"

namespace interp {
struct script_env_t;
}

// {=== Types that cross the door

// What a variable argument holds, from the type chain the compiled code put
// in its auxiliary word. Unknown when the word names no type chain.
enum script_arg_kind_t {
    arg_kind_unknown = 0,
    arg_kind_signed,    // char, short, int, enum, long, long long
    arg_kind_unsigned,  // their unsigned forms
    arg_kind_floating,  // float and double (passed as double)
    arg_kind_pointer,   // pointers and arrays
    arg_kind_other      // structures, functions, void
};

// The argument cells of the builtin being called: argument i is the cell at
// end[-(i + 1)]. A missing argument reads as zero or as a null pointer, so a
// call with fewer arguments than the builtin expects never reads cells that
// were not pushed.
struct script_args_t {
    const val_t* end;
    int count;

    // The arguments of the builtin call in progress (none outside a call).
    static script_args_t current();

    bool has(int index) const { return end && index >= 0 && index < count; }
    const val_t* cell(int index) const { return has(index) ? end - (index + 1) : nullptr; }
    int32_t int_at(int index) const;
    uint32_t uint_at(int index) const;
    double double_at(int index) const;
    ptr_t pointer_at(int index) const;
    // Type handle of a variable argument (its auxiliary word), 0 when unknown.
    uint32_t type_at(int index) const;
    script_arg_kind_t kind_at(int index) const;
    // A variable argument converted the way its known kind requires: an
    // integer conversion of a double truncates it, a floating conversion of
    // an integer widens it. Without a known kind the cell is read as asked.
    int32_t integer_of(int index) const;
    double floating_of(int index) const;
};

// A zero-terminated text read through a script pointer, without leaving the
// pointer's area. `text` is null for a null or unreachable pointer;
// `terminated` is false when no zero byte lies inside the area (then `length`
// counts every byte up to the area's end).
struct script_text_t {
    const char* text;
    uint32_t length;
    bool terminated;
};

// One builtin of a library group: its name, its host function and the
// prototype the engine set-up declares to scripts (null: none declared).
struct script_lib_entry_t {
    const char* name;
    builtin_fn function;
    const char* prototype;
};

// Hooks the script bridge provides to the virtual machine. Unset entries keep
// their defaults: no action, builtins allowed, no crash clean-up. All are
// called on the main thread, from inside a run.
struct vm_hooks_t {
    void (*start_run)(interp::script_env_t* env);  // an outermost run starts
    void (*enter_function)(const char* name);   // a script function is entered
    void (*leave_function)();                   // a script function returns
    int (*guard_builtin_call)(builtin_fn function);  // 0 refuses the call
    int (*crash_cleanup)();                      // asked when a call is refused
};

// Receives every message of the interpreter: errors, warnings, run-time
// errors of the virtual machine and what builtins print. Called on the main
// thread once per finished text; the text is only valid during the call.
typedef void (*message_callback_t)(const char* text);

// The host's stop poll: asked on the main thread from inside a run, at most
// every 100 ms of that run's time; it must not run scripts or compile texts.
// A non-zero answer ends the run.
typedef int (*vm_stop_poll_t)();

// }===

// {=== Start, compile and run

// Creates the interpreter's one environment (first call only) and installs
// its reporter of memory errors. False when memory is short.
bool interp_start();

// Compile a text whole and, when it compiled and top-level statements run,
// run its top-level statements. 0 when the text compiled, -1 when it failed
// (it is then rolled back: its symbols, macros and strings go) or could not
// be pushed. The named form records its symbols and macros under
// `source_name`, so that interp_forget_source can take them out again.
// The formatted form builds the text printf-style and drops unprintable
// bytes outside double quotes. Texts may be compiled while a script runs.
int interp_compile(const char* text);
int interp_compile_named(const char* text, const char* source_name);
int interp_compile_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the top-level statements of compiled texts run (initially yes).
void interp_set_top_level_runs(bool run);
bool interp_top_level_runs();
// The declaration flag: raised while the controller's declaration texts
// compile; their top-level statements then run even when the runs above are
// off.
void interp_set_declaring(bool declaring);

// Reset marks: everything defined from now on is what a reset takes back.
void interp_save_reset_marks();
// Forgets the code a function body compilation captured (after a failed run).
void interp_forget_captured_code();

// The compiled function of that name, prepared for running (optimised in
// place): its global cell and code handle, which interp_run_function takes.
// False (both 0) when the name is no function with a body.
bool interp_find_function(const char* name, uint32_t* cell, uint32_t* handle);
// Runs a function found by interp_find_function. Nothing runs when the
// function was replaced or removed since (its cell no longer holds the
// handle). May be called from a builtin while a script runs.
void interp_run_function(uint32_t cell, uint32_t handle);

// }===

// {=== Names

// What a declared name is, for the host's bindings.
enum interp_symbol_kind_t {
    interp_symbol_none = 0,              // no declared ordinary symbol
    interp_symbol_structure_reference,   // a variable bound to a whole structure
    interp_symbol_other                  // anything else declared
};

// True when the name is a declared global symbol (an identifier the lexer
// only met is not declared).
bool interp_symbol_declared(const char* name);
// True when the name is a structure, union or enumeration tag.
bool interp_tag_declared(const char* name);
// The kind of the declared ordinary symbol of that name (null: none).
interp_symbol_kind_t interp_symbol_kind(const char* name);
// True when the variable is bound to a whole structure of the very type the
// typedef `type_name` names now (not of one it named before a redefinition).
bool interp_refers_to_type(const char* variable, const char* type_name);
// The global cell of a file-level pointer or reference variable (its three
// address words are the binding), null for anything else. The cell lives in
// script memory and never moves.
val_t* interp_reference_cell(const char* name);
// Deletes the file-level ordinary symbol of that name, unless it is a
// builtin; nothing when there is none.
void interp_forget_global(const char* name);
// Takes out every symbol and macro the texts compiled under that source name
// defined, with the name itself; nothing when the name is unknown.
void interp_forget_source(const char* source_name);
// interp_forget_source for each of the names in turn, with the same outcome,
// in a few walks of the tables instead of some for each name: leaving a game
// of thousands of code texts costs about the same for the last as the first.
void interp_forget_sources(const char* const* source_names, uint32_t count);
// True for the words scripts cannot use as identifiers: the language's
// keywords and the preprocessor's directive words.
bool interp_is_reserved_word(const char* name);

// Macros: a definition NAME=VALUE (or NAME alone), a test and a removal.
void interp_define_macro(const char* definition);
bool interp_macro_defined(const char* name);
void interp_remove_macro(const char* name);

// }===

// {=== Builtins

// Makes the name a builtin calling `function` (a second registration of the
// name replaces the first; declare its prototype again). 0 when memory ran
// out, else its handle.
uint32_t interp_add_builtin(const char* name, builtin_fn function);
// Registers the scripts' C library: maths, stdio, stdlib and strings, in
// that order (their prototypes are the caller's to declare).
void interp_register_library();
// Bytes of the FILE handle block of the scripts' stdio.
uint32_t interp_stdio_file_struct_size();

// Results of builtins.
val_t interp_int_result(int32_t value);
val_t interp_double_result(double value);
val_t interp_pointer_result(const ptr_t& pointer);
val_t interp_null_pointer_result();
// The text behind a script pointer, read inside its area.
script_text_t interp_text_at(const ptr_t& pointer);
// The text when it has at most `longest` characters, looking at no more
// than longest + 1 bytes: a longer one comes back unterminated, with
// `length` longest + 1.
script_text_t interp_text_within(const ptr_t& pointer, uint32_t longest);
// Native bytes of [address, address + count) when all of them may be reached
// through the pointer; null otherwise (nothing reported).
unsigned char* interp_area_bytes(const ptr_t& pointer, uint32_t count);

// }===

// {=== Script memory beyond script_memory.h

// Script address of the game-memory ceiling variable scripts may raise (0
// when script memory is missing).
script_addr_t interp_memory_ceiling_address();

// }===

// {=== Messages, hooks and settings

// The host function that receives every message; null restores the default
// (the standard error stream).
void interp_set_message_callback(message_callback_t callback);
// The bridge's hooks in the virtual machine.
void interp_set_hooks(const vm_hooks_t& hooks);
// The host's stop poll; null (the default) never stops a run. Returns the
// previous poll.
vm_stop_poll_t interp_set_stop_poll(vm_stop_poll_t poll);
// A host builtin whose cost grows with its data reports the bytes it worked
// through, so that the stop poll is asked after a bounded amount of work;
// true once the runs are to end (the builtin may stop early; the run ends
// when it returns).
bool interp_builtin_work(uint64_t bytes);
// A walk over actors (their names, images or blocks) reports each actor it
// visits as this many bytes of work: about what a visit costs, as the time
// of copying that much.
const uint64_t interp_work_per_actor = 4096;
// The ceiling on script memory holds only while `query` answers non-zero
// (called on the main thread when scripts allocate; null: no ceiling).
void interp_set_game_mode_query(int (*query)());
// Receives the prototype text of each function definition compiled (called
// on the main thread during the compilation); null turns it off.
void interp_set_function_prototype_reporter(void (*reporter)(const char* prototype));
// The handheld's stdio: 15 files at once and its FILE size. False while a
// script file is open (the settings then stay).
bool interp_use_handheld_stdio();
// Ends the program when script memory cannot grow (the handheld's way),
// instead of answering null.
void interp_end_program_when_memory_exhausted();
// Closes every file scripts opened and frees their handles (play is left).
void interp_close_script_files();

// }===

#endif
