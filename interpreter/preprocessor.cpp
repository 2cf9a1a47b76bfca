// The preprocessor's state, its directives, include paths, source names and
// marks.
#include "interpreter/preprocessor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "interpreter/preprocessor_state.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"

namespace interp {

pp_state_t pp = {};

namespace {

const size_t line_step = 100;
// A logical line may not grow beyond this (a text without line ends, or one
// continued by splices without end, is refused with a message).
const size_t max_line_bytes = 1u << 20;

// directive_none stands for any name not in the table, and also for a run of letters too long to
// be one.
enum directive_t {
    directive_none = 0,
    directive_define = 1,
    directive_elif = 2,
    directive_else = 3,
    directive_endif = 4,
    directive_if = 5,
    directive_ifdef = 6,
    directive_ifndef = 7,
    directive_include = 8,
    directive_undef = 9,
    directive_error = 10,
    directive_pragma = 11
};

struct directive_name_t {
    const char* name;
    directive_t code;
};

// Searched linearly with strcmp, so the order of entries does not matter; the longest name,
// "include", has seven letters, which sets the size of the buffer in read_directive_name.
const directive_name_t directive_names[] = {
    {"define", directive_define}, {"elif", directive_elif},     {"else", directive_else},
    {"endif", directive_endif},   {"error", directive_error},   {"if", directive_if},
    {"ifdef", directive_ifdef},   {"ifndef", directive_ifndef}, {"include", directive_include},
    {"pragma", directive_pragma}, {"undef", directive_undef},
};

// skip_level holds the if_depth of the conditional whose branch is being skipped, and 0 while
// lines are read; nested conditionals inside a skipped branch leave it unchanged.
bool skipping() { return pp.skip_level != 0; }

const char* skip_blanks(const char* text) {
    while (is_blank(*text))
        ++text;
    return text;
}

// What is handed on at the end of the text when not even the marker fits
// the output: the lexer must see the end, or it would ask again forever.
const char end_only[] = {end_of_text_marker, '\0'};

// Ends the output line; at the base input the end-of-text marker follows.
const char* hand_on_output() {
    // When even the marker cannot be appended (no memory, or the output is at its limit), the
    // fixed end_only string is handed on instead, so the lexer still sees the end.
    if (top_is_base() && !text_append_char(&pp.output, end_of_text_marker))
        return end_only;
    return pp.output.data ? pp.output.data : "";
}

directive_t directive_code(const char* name) {
    for (const directive_name_t& entry : directive_names)
        if (strcmp(entry.name, name) == 0)
            return entry.code;
    return directive_none;
}

// Copies the run of letters into a buffer one longer than the longest
// directive name; a longer run names no directive.
directive_t read_directive_name(const char** text) {
    // Seven letters and a terminator; for example "includes" has length 8, is not stored past its
    // seventh letter, and yields directive_none.
    char name[8];
    size_t length = 0;
    const char* p = *text;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
        if (length < sizeof name - 1)
            name[length] = *p;
        ++length;
        ++p;
    }
    *text = p;
    // The pointer has already moved past the whole run, so the operand of an over-long name starts
    // after it.
    if (length >= sizeof name)
        return directive_none;
    name[length] = '\0';
    return directive_code(name);
}

// The operand up to the first whitespace, as a tracked copy.
char* first_word(const char* operand) {
    // Stops at a blank or at the end; pp_copy returns null when memory fails, which every caller
    // checks.
    size_t length = 0;
    while (operand[length] && !is_blank(operand[length]))
        ++length;
    return pp_copy(operand, length);
}

void do_undef(const char* operand) {
    char* name = first_word(operand);
    if (!name) {
        report_preprocessor_memory();
        return;
    }
    // A negative index means the name is not defined, so #undef of an unknown name does nothing.
    int index = find_macro(name);
    if (index >= 0)
        remove_macro_at(index);
    tracked_free(__FILE__, __LINE__, name);
}

void do_if(const char* operand) {
    // Counted even while skipping, so that the matching #endif of a nested conditional pairs up;
    // the expression is not evaluated then.
    pp.if_depth++;
    if (skipping())
        return;
    // The error leaves the branch open: the lines after it are still read.
    if (!*operand) {
        preprocessor_error("empty '#if' directive");
        return;
    }
    // A false condition starts skipping at this depth; branch_taken stays false, so a later #elif
    // or #else of the same level may still open.
    if (!evaluate_if_expression(operand)) {
        pp.skip_level = pp.if_depth;
        pp.branch_taken = false;
    }
}

void do_ifdef(const char* operand, bool wanted) {
    pp.if_depth++;
    if (skipping())
        return;
    // A non-identifier operand is reported and the branch is read.
    if (!is_ident_start(static_cast<unsigned char>(*operand))) {
        preprocessor_error("Illegal macro identifier");
        return;
    }
    char* name = first_word(operand);
    if (!name) {
        report_preprocessor_memory();
        return;
    }
    bool defined = find_macro(name) >= 0;
    tracked_free(__FILE__, __LINE__, name);
    // For example, #ifndef X with X defined gives defined true and wanted false, so the branch is
    // skipped.
    if (defined != wanted) {
        pp.skip_level = pp.if_depth;
        pp.branch_taken = false;
    }
}

void do_elif(const char* operand) {
    // Only a skip that began at this very level with no branch taken yet can end here; a skip
    // started by an outer conditional has a smaller skip_level and stays.
    if (skipping()) {
        if (pp.skip_level == pp.if_depth && !pp.branch_taken && evaluate_if_expression(operand))
            pp.skip_level = 0;
        return;
    }
    // The branch before this #elif was read, so this one and every later branch of the level are
    // skipped; branch_taken keeps them shut.
    if (pp.if_depth > 0) {
        pp.skip_level = pp.if_depth;
        pp.branch_taken = true;
    }
}

void do_else() {
    if (pp.if_depth == 0) {
        preprocessor_error("Unmatched #else");
        return;
    }
    // Same rule as #elif, without an expression: the else branch opens only if no earlier branch
    // of this level was read.
    if (skipping()) {
        if (pp.skip_level == pp.if_depth && !pp.branch_taken)
            pp.skip_level = 0;
        return;
    }
    pp.skip_level = pp.if_depth;
    pp.branch_taken = true;
}

void do_endif() {
    if (pp.if_depth == 0) {
        preprocessor_error("Unmatched #endif");
        return;
    }
    // Closing the conditional whose branch was skipped resumes reading; an #endif of a conditional
    // nested inside the skip leaves it on.
    if (skipping() && pp.skip_level >= pp.if_depth) {
        pp.skip_level = 0;
        pp.branch_taken = false;
    }
    pp.if_depth--;
}

void do_include(const char* operand) {
    if (!*operand) {
        preprocessor_error("empty '#include' directive");
        return;
    }
    if (*operand == '"' || *operand == '<') {
        char closing = *operand == '"' ? '"' : '>';
        const char* end = operand + 1;
        // The scan stops at the first quote or '>', and that character must be the closer matching
        // the opener.
        while (*end && *end != '"' && *end != '>')
            ++end;
        if (*end != closing) {
            preprocessor_error(closing == '"' ? "Missing \"" : "Missing >");
            return;
        }
        char* name = pp_copy(operand + 1, size_t(end - operand - 1));
        if (!name) {
            report_preprocessor_memory();
            return;
        }
        // The second argument tells whether the name was written between quotes rather than angle
        // brackets.
        open_include_file(name, closing == '"');
        tracked_free(__FILE__, __LINE__, name);
        return;
    }
    // Any other operand: its first word is macro-expanded and the result opened as a quoted name;
    // nothing is opened when the expansion gives null.
    size_t length = 0;
    while (operand[length] && !is_blank(operand[length]))
        ++length;
    char* expanded = expand_macros_in_text(operand, length);
    if (expanded) {
        open_include_file(expanded, true);
        tracked_free(__FILE__, __LINE__, expanded);
    }
}

void do_error(const char* operand) {
    char* expanded = expand_macros_in_text(operand, strlen(operand));
    // The raw operand is shown when the expansion gave null.
    preprocessor_error("%s", expanded ? expanded : operand);
    tracked_free(__FILE__, __LINE__, expanded);
}

void push_pointer_safety(int safe) {
    // safety_stack holds bytes, so its size is its number of entries; a push beyond it is reported
    // and the current safety is left as it was.
    if (pp.safety_depth >= int(sizeof pp.safety_stack)) {
        preprocessor_error("Too many pointer-safety pragmas pushed");
        return;
    }
    pp.safety_stack[pp.safety_depth++] = uint8_t(safe);
    pp.pointer_safety = safe;
    set_new_pointer_safety(safe);
}

void pop_pointer_safety() {
    // With fewer than two entries nothing is popped and the default, safe pointers (1), comes
    // back; with three, depth becomes 2 and safety becomes stack[1].
    if (pp.safety_depth < 2) {
        pp.pointer_safety = 1;
    } else {
        pp.safety_depth--;
        pp.pointer_safety = pp.safety_stack[pp.safety_depth - 1];
    }
    set_new_pointer_safety(pp.pointer_safety);
}

void do_pragma(const char* operand) {
    char* expanded = expand_macros_in_text(operand, strlen(operand));
    const char* text = expanded ? expanded : "";
    if (strstr(text, "push_safeptr"))
        push_pointer_safety(1);
    else if (strstr(text, "push_unsafeptr"))
        push_pointer_safety(0);
    else if (strstr(text, "pop_ptr"))
        pop_pointer_safety();
    else
        post_message("Warning: Unrecognised pragma (%s): %s line  %d\n", text,
                     preprocessor_source_name(), preprocessor_line());
    tracked_free(__FILE__, __LINE__, expanded);
}

void run_directive(directive_t code, char* operand) {
    switch (code) {
    case directive_define:
        if (skipping())
            return;
        if (!*operand)
            preprocessor_error("empty '#define' directive");
        else
            define_macro(operand);
        return;
    case directive_undef:
        if (!skipping())
            do_undef(operand);
        return;
    case directive_if:
        do_if(operand);
        return;
    case directive_ifdef:
        do_ifdef(operand, true);
        return;
    case directive_ifndef:
        do_ifdef(operand, false);
        return;
    case directive_elif:
        do_elif(operand);
        return;
    case directive_else:
        do_else();
        return;
    case directive_endif:
        do_endif();
        return;
    case directive_include:
        if (!skipping())
            do_include(operand);
        return;
    case directive_error:
        if (!skipping())
            do_error(operand);
        return;
    case directive_pragma:
        if (!skipping())
            do_pragma(operand);
        return;
    // An unknown directive is an error only in a branch being read.
    case directive_none:
        if (!skipping())
            preprocessor_error("undefined or invalid # directive");
        return;
    }
}

// A line starting with #: its name and operand.
void process_directive(char* line) {
    // A line holding only '#' and blanks is ignored.
    const char* p = skip_blanks(line + 1);
    if (!*p)
        return;
    directive_t code = read_directive_name(&p);
    // The operand is turned back into a writable pointer into the same line, starting after the
    // blanks that follow the name.
    char* operand = line + (skip_blanks(p) - line);
    run_directive(code, operand);
}

}  // namespace

// Texts ------------------------------------------------------------------

bool text_reserve(pp_text_t* text, size_t extra) {
    // A strict less-than keeps one byte for the terminating NUL: room is enough when length +
    // extra + 1 <= capacity.
    if (text->length + extra < text->capacity)
        return true;
    size_t wanted = text->length + extra + 1;
    if (text->limit && wanted > text->limit) {
        text->too_large = true;
        return false;
    }
    // A text with no step set grows by 16.
    size_t step = text->step ? text->step : 16;
    // Fixed steps keep small buffers small; large texts grow by a quarter so
    // that copying stays linear.
    size_t growth = step > text->capacity / 4 ? step : text->capacity / 4;
    // For example, with step 100 and capacity 1000, growth is max(100, 250) = 250, giving 1250.
    size_t capacity = text->capacity + growth;
    // One request larger than a whole growth step gets what it needs plus one more step.
    if (capacity < wanted)
        capacity = wanted + step;
    // Clamping cannot go below wanted, which was checked against the limit above.
    if (text->limit && capacity > text->limit)
        capacity = text->limit;
    void* data = tracked_realloc(__FILE__, __LINE__, text->data, capacity);
    // A failed realloc keeps the old data and capacity, and too_large stays false, so the failure
    // reads as lack of memory.
    if (!data)
        return false;
    text->data = static_cast<char*>(data);
    text->capacity = capacity;
    return true;
}

bool text_append(pp_text_t* text, const char* bytes, size_t count) {
    if (!text_reserve(text, count)) {
        // The flag stays set until text_clear or text_free.
        text->failed = true;
        return false;
    }
    memcpy(text->data + text->length, bytes, count);
    text->length += count;
    text->data[text->length] = '\0';
    return true;
}

void text_clear(pp_text_t* text) {
    text->length = 0;
    text->failed = false;
    text->too_large = false;
    // The data may still be null when nothing was ever reserved.
    if (text->data)
        text->data[0] = '\0';
}

void text_truncate(pp_text_t* text, size_t length) {
    // Only shortens; a length at or beyond the current one changes nothing.
    if (length < text->length) {
        text->length = length;
        text->data[length] = '\0';
    }
}

void text_free(pp_text_t* text) {
    tracked_free(__FILE__, __LINE__, text->data);
    text->data = nullptr;
    text->length = 0;
    text->capacity = 0;
    text->failed = false;
    text->too_large = false;
}

const char* text_string(const pp_text_t* text) { return text->data ? text->data : ""; }

char* pp_copy(const char* bytes, size_t count) {
    char* copy = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, count + 1));
    if (copy) {
        memcpy(copy, bytes, count);
        copy[count] = '\0';
    }
    return copy;
}

void report_preprocessor_memory() { preprocessor_error("Out of memory"); }

void report_text_failure(const pp_text_t* text) {
    // A text that hit its limit is reported with the limit; any other failure as lack of memory.
    if (text->too_large)
        preprocessor_error("Macro expansion too large (more than %u bytes)", unsigned(text->limit));
    else
        report_preprocessor_memory();
}

// Inputs and lines ---------------------------------------------------------

namespace {

// A buffer that lives as long as the preprocessor.
bool make_buffer(pp_text_t* text, size_t step, size_t limit) {
    // Any earlier buffer is dropped first. Reserving step - 1 bytes on an empty text allocates
    // exactly step bytes (100 with line_step).
    text_free(text);
    text->step = step;
    text->limit = limit;
    if (!text_reserve(text, step - 1))
        return false;
    // The keep mark stops a roll-back from freeing a buffer that outlives the failed text.
    set_block_mark(__FILE__, __LINE__, text->data, tracked_mark_keep);
    text_clear(text);
    return true;
}

}  // namespace

int init_preprocessor() {
    // Only the first call pushes the base input and sets the defaults; later calls only remake the
    // two buffers.
    if (!pp.top) {
        pp.pushed_back = -1;
        pp.pointer_safety = 1;
        push_base_input();
        if (!pp.top)
            return 0;
    }
    if (!make_buffer(&pp.line, line_step, max_line_bytes) ||
        !make_buffer(&pp.output, line_step, max_line_bytes))
        return 0;
    // Predefined macros are made once for the life of the preprocessor.
    if (!pp.predefined) {
        pp.predefined = true;
        for (const char* option :
             {"__FILE__=emp", "__LINE__=emp", "__DATE__=emp", "__TIME__=emp", "__STDC__=1"})
            define_macro_option(option);
    }
    return 1;
}

const char* next_preprocessed_line() {
    for (;;) {
        text_clear(&pp.output);
        size_t length = read_logical_line();
        char* line = pp.line.data;
        // An empty read at the base input hands on only the end; in a nested input the loop reads
        // again.
        if (length == 0 || !line) {
            if (top_is_base())
                return hand_on_output();
            continue;
        }
        // Lines starting with ':' are passed on without macro expansion.
        if (line[0] == ':') {
            if (skipping())
                continue;
            text_append(&pp.output, line, length);
            return hand_on_output();
        }
        if (line[0] != '#') {
            if (skipping())
                continue;
            expand_current_line();
            return hand_on_output();
        }
        // A directive gives no text of its own; at the base input its empty output line is still
        // handed on, while inside an include the loop goes on reading.
        process_directive(line);
        if (top_is_base())
            return hand_on_output();
    }
}

// Messages -----------------------------------------------------------------

void preprocessor_error(const char* format, ...) {
    char body[1024];
    va_list arguments;
    va_start(arguments, format);
    // A longer message is cut to 1023 bytes; the outer buffer leaves room for the line prefix.
    vsnprintf(body, sizeof body, format, arguments);
    va_end(arguments);
    char text[1100];
    snprintf(text, sizeof text, "Error: line %d: %s\n", preprocessor_line(), body);
    post_error_message(text);
}

int pointer_safety_default() { return pp.pointer_safety; }

// The saved copies are reset as well, so a later reset to marks cannot bring back an older
// setting.
void reset_pointer_safety() {
    pp.safety_depth = 0;
    pp.saved_safety_depth = 0;
    pp.pointer_safety = 1;
    pp.saved_pointer_safety = 1;
    set_new_pointer_safety(1);
}
int if_depth() { return pp.if_depth; }
int skip_level() { return pp.skip_level; }

// Include paths and source names ------------------------------------------

int add_include_path(const char* directory) {
    if (!directory)
        return 0;
    return string_list_add(&pp.include_paths, directory) ? 1 : 0;
}

int remove_include_path(const char* directory) {
    // Success only when exactly one entry was removed.
    return string_list_remove(&pp.include_paths, directory) == 1 ? 1 : 0;
}

int include_path_count() { return int(pp.include_paths.count); }
void drop_include_paths_from(uint32_t item_mark) { string_list_drop_items_from(&pp.include_paths, item_mark); }
void print_include_paths() { string_list_print(&pp.include_paths); }

bool has_source_name(const char* name) { return string_list_lookup(&pp.source_names, name) != nullptr; }
void remove_source_name(const char* name) {
    int index = string_list_find(&pp.source_names, name);
    if (index < 0)
        return;
    // The stored entry is forgotten while the list still holds it, before removal drops it.
    forget_source_name(pp.source_names.entries[index]);
    string_list_remove(&pp.source_names, name);
}
void remove_stored_source_names(char** stored_names, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        forget_source_name(stored_names[i]);
    string_list_remove_copies(&pp.source_names, stored_names, count);
}
int source_name_count() { return int(pp.source_names.count); }
void print_source_names() { string_list_print(&pp.source_names); }
const char* stored_source_name(const char* name) {
    return string_list_lookup(&pp.source_names, name);
}
const char* intern_source_name(const char* name) {
    return string_list_add(&pp.source_names, name);
}

// Marks --------------------------------------------------------------------

int save_preprocessor_marks() {
    // The returned macro count is what the caller later passes to reset_preprocessor_to_marks.
    pp.saved_include_paths = include_path_count();
    pp.saved_source_names = source_name_count();
    pp.saved_safety_depth = pp.safety_depth;
    pp.saved_pointer_safety = pp.pointer_safety;
    return pp.macro_count;
}

void set_preprocessor_counts(int source_names, int include_paths) {
    pp.saved_source_names = source_names;
    pp.saved_include_paths = include_paths;
}

void reset_preprocessor_to_marks(int count) {
    pp.skip_level = 0;
    pp.if_depth = 0;
    pp.branch_taken = false;
    pp.pushed_back = -1;
    pp.quote = quote_none;
    // Macros are removed from the end, the newest first, until only those defined before the mark
    // remain.
    while (pp.macro_count > count && pp.macro_count > 0)
        remove_macro_at(pp.macro_count - 1);
    while (pp.top && pp.top->next)
        pop_input();
    string_list_pop_to(&pp.include_paths, uint32_t(pp.saved_include_paths));
    // Safety comes back only when the stack has not fallen below the saved depth; for example,
    // saved 1 and current 3 gives depth 1 with the saved setting.
    if (pp.saved_safety_depth <= pp.safety_depth) {
        pp.safety_depth = pp.saved_safety_depth;
        pp.pointer_safety = pp.saved_pointer_safety;
        set_new_pointer_safety(pp.pointer_safety);
    }
    // Names added after the mark are forgotten before the list is cut back, which frees them.
    for (uint32_t i = uint32_t(pp.saved_source_names); i < pp.source_names.count; ++i)
        forget_source_name(pp.source_names.entries[i]);
    string_list_pop_to(&pp.source_names, uint32_t(pp.saved_source_names));
}

// Every block of the macro table, each macro's name, replacement and no_expand, the index and both
// lists are given the same mark.
void mark_preprocessor_memory(int mark) {
    if (pp.macros)
        set_block_mark(__FILE__, __LINE__, pp.macros, mark);
    for (int i = 0; i < pp.macro_count; ++i) {
        pp_macro_t* macro = pp.macros[i];
        set_block_mark(__FILE__, __LINE__, macro, mark);
        set_block_mark(__FILE__, __LINE__, macro->name, mark);
        set_block_mark(__FILE__, __LINE__, macro->replacement, mark);
        set_block_mark(__FILE__, __LINE__, macro->no_expand, mark);
    }
    name_index_set_mark(&pp.macro_index, mark);
    string_list_set_mark(&pp.source_names, mark);
    string_list_set_mark(&pp.include_paths, mark);
}

}  // namespace interp
