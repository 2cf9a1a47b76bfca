// The compile driver (see script_driver.h).
#include "interpreter/script_driver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interpreter/lexer.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_commands.h"
#include "interpreter/script_compiler.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_messages.h"
#include "interpreter/script_services.h"
#include "interpreter/string_list.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"

namespace interp {

int execute_top_level = 1;

namespace {

script_env_t* environment = nullptr;
string_list_t string_table = {nullptr, 0, 0, 1, {}};
int busy = 0;
int last_failed = 0;

struct run_marks_t {
    uint32_t string_count;
    uint32_t symbol_mark;
    int macro_count;
    uint32_t memory_item;
    // The preprocessor keeps these two with its marks; a nested text
    // overwrites them, so the outer text's are put back after it.
    int include_paths;
    int source_names;
};
run_marks_t run_marks = {};

struct reset_marks_t {
    bool saved;
    run_marks_t marks;
    int include_paths;
    int source_names;
    val_t* cells;       // copy of the global cells in use
    uint32_t cells_used;
};
reset_marks_t reset_marks = {};

int message_line() {
    if (busy)
        return lexer_line();
    int line = current_run_line();
    return line < 0 ? 0 : line;
}

void record_run_marks() {
    run_marks.string_count = string_table.count;
    run_marks.symbol_mark = symbol_mark();
    run_marks.macro_count = save_preprocessor_marks();
    run_marks.memory_item = next_item_number();
    run_marks.include_paths = include_path_count();
    run_marks.source_names = source_name_count();
}

// The text's top-level statements, now that it compiled.
void run_top_level_code() {
    // A text of declarations only compiles to the halt: nothing to run.
    if (environment->code.count <= 1)
        return;
    busy = 0;
    vm_execute(environment);
    busy = 1;
}

// What an entry reached from a running script (or from a builtin during a
// compilation) must give back to the outer one when it is done.
struct outer_state_t {
    bool nested;
    int busy;
    int failed;
    int recovering;
    run_marks_t marks;
    uint32_t local_top;
};

outer_state_t enter_text() {
    outer_state_t outer = {busy != 0 || vm_nesting_count() > 0, busy, script_failed(), script_recovering(),
                           run_marks, environment->local_top};
    // Each text starts clean: a failure left by an earlier run (a run-time
    // error in a script the bridge ran) belongs to that run, not to this
    // text.
    clear_script_failed();
    clear_script_recovering();
    return outer;
}

void leave_text(const outer_state_t& outer) {
    busy = outer.busy;
    run_marks = outer.marks;
    if (!outer.nested)
        return;
    set_preprocessor_counts(outer.marks.source_names, outer.marks.include_paths);
    if (outer.failed)
        set_script_failed();
    if (outer.recovering)
        set_script_recovering();
}

// Pushes the text and compiles it inside a fresh code block; the caller's
// block is restored afterwards, so entries may nest. A null source name
// pushes the text under the interpreter's own name.
// A text refused before it could be compiled (no memory for the
// interpreter's tables, for its copy or for its input) is reported as an
// error, so that whoever hears of its failure hears why. The report leaves
// the failed state as it was: an outer run (a builtin that handed this text
// on) goes on as it would after any nested text that failed.
void report_refused_text(const char* what) {
    int was_failed = script_failed();
    int was_recovering = script_recovering();
    clear_script_recovering();
    script_error("Out of memory: no room for %s", what);
    if (!was_failed)
        clear_script_failed();
    if (!was_recovering)
        clear_script_recovering();
}

// The environment the entry points need, reported when it cannot be made.
bool have_environment() {
    if (create_script_environment())
        return true;
    report_refused_text("the interpreter's tables");
    return false;
}

int run_pushed_text(char* buffer, const char* source_name) {
    int depth = input_depth();
    if (source_name)
        push_named_input(buffer, source_name);
    else
        push_interpreter_input(buffer);
    if (input_depth() == depth) {
        tracked_free(__FILE__, __LINE__, buffer);
        report_refused_text("the text's input");
        return -1;
    }
    code_t saved = environment->code;
    environment->code.count = 0;
    environment->code.capacity = 0;
    environment->code.instructions = nullptr;
    // The label lists are the outer block's: discarding this block must not
    // free them.
    environment->code.labels = nullptr;
    environment->code.gotos = nullptr;
    environment->code.previous = &saved;
    compile_and_run_input();
    // A text is never left half read: its buffer goes next.
    while (input_depth() > depth)
        pop_input();
    environment->code = saved;
    tracked_free(__FILE__, __LINE__, buffer);
    return last_failed ? -1 : 0;
}

char* copy_for_input(const char* text, size_t length) {
    char* buffer = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, length + 1));
    if (!buffer) {
        report_refused_text("the text");
        return nullptr;
    }
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    strip_unprintable(buffer);
    return buffer;
}


}  // namespace

script_env_t* create_script_environment() {
    if (environment)
        return environment;
    script_env_t* env =
        static_cast<script_env_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(script_env_t)));
    if (!env)
        return nullptr;
    set_block_mark(__FILE__, __LINE__, env, tracked_mark_keep);
    if (!init_script_env_storage(env) || !init_preprocessor()) {
        release_script_env_storage(env);
        tracked_free(__FILE__, __LINE__, env);
        return nullptr;
    }
    env->code.source_name = "::script::";
    environment = env;
    set_symbol_environment(env);
    set_current_namespace(namespace_ordinary);
    set_script_line_query(message_line);
    set_tracked_error_reporter(script_error);
    register_script_commands();
    return env;
}

script_env_t* script_environment() { return environment; }
int script_busy() { return busy; }

void strip_unprintable(char* text) {
    bool quoted = false;
    char* out = text;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            quoted = !quoted;
        if (quoted || c == '"' || (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == 0xFF)
            *out++ = char(c);
    }
    *out = '\0';
}

int script_parseString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = script_parse_format(format, arguments);
    va_end(arguments);
    return result;
}

int script_parse_format(const char* format, va_list arguments) {
    if (!format || !have_environment())
        return -1;
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(nullptr, 0, format, arguments);
    char* buffer = length < 0 ? nullptr
                              : static_cast<char*>(tracked_malloc(__FILE__, __LINE__, size_t(length) + 1));
    if (!buffer) {
        va_end(again);
        report_refused_text("the text");
        return -1;
    }
    vsnprintf(buffer, size_t(length) + 1, format, again);
    va_end(again);
    strip_unprintable(buffer);
    return run_pushed_text(buffer, nullptr);
}

int run_script_text(const char* text) {
    if (!text || !have_environment())
        return -1;
    char* buffer = copy_for_input(text, strlen(text));
    return buffer ? run_pushed_text(buffer, nullptr) : -1;
}

int run_named_script_text(const char* text, const char* source_name) {
    if (!text || !source_name || !have_environment())
        return -1;
    char* buffer = copy_for_input(text, strlen(text));
    return buffer ? run_pushed_text(buffer, source_name) : -1;
}

// A text the lexer stopped reading early (at an end marker inside it, or
// after an error that ends the input) is finished here: its inputs go, and
// an if-group it left open is reported as at its end, so that it cannot
// skip the lines of the texts that follow.
static void finish_text(int text_depth, int open_groups) {
    if (input_depth() < text_depth)
        return;
    if (if_depth() > open_groups)
        preprocessor_error("unterminated `#if' conditional");
    while (input_depth() >= text_depth)
        pop_input();
}

void compile_and_run_input() {
    if (!create_script_environment())
        return;
    outer_state_t outer = enter_text();
    busy = 1;
    bool failed = false;
    reset_script_file_table();
    int text_depth = input_depth();
    int open_groups = if_depth();
    record_run_marks();
    begin_symbol_log();
    begin_item_log();
    begin_symbol_changes(run_marks.symbol_mark, run_marks.memory_item);
    begin_macro_changes(run_marks.memory_item);
    start_lexer(next_preprocessed_line());
    reset_compiler_state();
    parse_top_level(&environment->code);
    reset_compiler_state();
    finish_text(text_depth, open_groups);
    if (script_message_count())
        clear_message_count();
    remove_temporary_symbols();
    // The controller's declaration texts run their statements whatever the
    // bridge chose: they read back what they declared.
    if ((execute_top_level || script_declaring) && !script_failed())
        run_top_level_code();
    if (script_message_count())
        clear_message_count();
    // Top-level code runs once and goes (before a roll-back frees its
    // blocks with everything else).
    discard_top_level_code();
    if (script_failed()) {
        // The locals of an outer run stay; only what this text left goes.
        if (environment->local_top != outer.local_top) {
            post_message("Reset Local Stack Pointer\n");
            environment->local_top = outer.local_top;
        }
        roll_back_run();
        clear_script_failed();
        forget_captured_code();
        failed = true;
    }
    clear_script_recovering();
    end_symbol_changes();
    end_macro_changes();
    end_item_log();
    end_symbol_log();
    leave_text(outer);
    // Read by the entry point that pushed this text, after any text nested
    // in its run has set it for itself.
    last_failed = failed ? 1 : 0;
}

void discard_top_level_code() {
    if (!environment)
        return;
    free_code_constants(&environment->code);
    free_code_block(&environment->code);
}

void set_local_top(uint32_t count) {
    if (environment)
        environment->local_top = count;
}

void roll_back_run() {
    release_vm_stacks();
    // Older symbols the text changed first: their earlier parts are older
    // than the marks, what replaced them is freed here.
    undo_symbol_changes(run_marks.memory_item);
    remove_symbols_from_mark(run_marks.symbol_mark);
    strings_pop_to(run_marks.string_count);
    // By item, not by count: a text that took older macros away before it
    // defined its own shifted which entries lie past the old count.
    undo_macro_changes(run_marks.memory_item);
    reset_preprocessor_to_marks(run_marks.macro_count);
    drop_include_paths_from(run_marks.memory_item);
    free_items_between(run_marks.memory_item, next_item_number());
}

int strings_find(const char* text) { return string_list_find(&string_table, text); }
char* strings_intern(const char* text) { return string_list_add(&string_table, text); }
bool strings_hold(char* block) { return string_list_hold(&string_table, block); }
int strings_remove(const char* text) { return string_list_remove(&string_table, text); }
void strings_pop_to(uint32_t count) { string_list_pop_to(&string_table, count); }
void strings_set_mark(int mark) { string_list_set_mark(&string_table, mark); }
void strings_list() { string_list_print(&string_table); }
uint32_t strings_count() { return string_table.count; }

void save_reset_marks() {
    if (!environment)
        return;
    uint32_t used = environment->cells_used;
    val_t* copy = static_cast<val_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(val_t) * (used ? used : 1)));
    if (!copy)
        return;  // the earlier marks stay
    set_block_mark(__FILE__, __LINE__, copy, tracked_mark_keep);
    memcpy(copy, global_cells_of(environment), sizeof(val_t) * used);
    tracked_free(__FILE__, __LINE__, reset_marks.cells);
    reset_marks.cells = copy;
    reset_marks.cells_used = used;
    set_symbol_reset_mark(symbol_mark());
    reset_marks.marks = {string_table.count, symbol_mark(), save_preprocessor_marks(), next_item_number(),
                         include_path_count(), source_name_count()};
    reset_marks.include_paths = include_path_count();
    reset_marks.source_names = source_name_count();
    reset_marks.saved = true;
}

void reset_to_marks() {
    if (!environment || !reset_marks.saved)
        return;
    run_marks = reset_marks.marks;
    set_preprocessor_counts(reset_marks.source_names, reset_marks.include_paths);
    roll_back_run();
    memcpy(global_cells_of(environment), reset_marks.cells, sizeof(val_t) * reset_marks.cells_used);
    environment->cells_used = reset_marks.cells_used;
    // Released cells beyond the restored part are simply unused now.
    drop_released_cells_from(environment->cells_used);
}

}  // namespace interp
