// The preprocessor's state and the helpers its files share (not for the rest
// of the interpreter: preprocessor.h is the interface).
#ifndef TVK_INTERPRETER_PREPROCESSOR_STATE_H
#define TVK_INTERPRETER_PREPROCESSOR_STATE_H

#include <cstddef>
#include <cstdint>

#include "interpreter/name_index.h"
#include "interpreter/preprocessor.h"
#include "interpreter/string_list.h"

namespace interp {

// One element of the input stack.
struct pp_input_t {
    int descriptor;           // open file, text_input_descriptor, or 0 (base)
    const char* source_name;  // shared copy from the source-name table
    const char* shown_name;
    int line;                 // newlines read from this input
    const char* buffer;       // the text, or the file buffer
    char* file_buffer;        // owned by a file input, null otherwise
    size_t position;
    size_t left;
    pp_input_t* next;
};

// A growable text on tracked memory, always zero-terminated once it holds
// anything. `step` is the fixed growth; `limit` the size it may not exceed.
struct pp_text_t {
    char* data;
    size_t length;
    size_t capacity;
    size_t step;
    size_t limit;
    bool failed;     // an append did not fit (memory short or the limit hit)
    bool too_large;  // ... because of the limit
};

struct pp_macro_t {
    char* name;
    char* replacement;        // parameters as bytes -1, -2, ...
    int parameter_count;
    uint8_t* no_expand;       // index 1..count; null without parameters
    // Defined with an empty parameter list, `NAME()`: expanded only when
    // called, and the call's parentheses go with the name.
    bool empty_parameter_list;
    uint32_t hash;
    const char* source_name;
    // The tracked item number the definition began with: the table is in
    // this order, and a roll-back to an item mark takes the macros from it on.
    uint32_t item;
};

// Quote states.
enum : uint8_t { quote_none = 0, quote_double = 2, quote_single = 3, quote_angle = 4 };

struct pp_state_t {
    pp_input_t* top;
    int depth;
    int file_inputs;
    pp_text_t line;
    pp_text_t output;
    uint8_t quote;
    int if_depth;
    int skip_level;
    // The innermost skipped group has already taken a branch: later elif and
    // else branches of it stay skipped, however deep the nesting inside.
    bool branch_taken;
    int pushed_back;          // -1: none
    bool predefined;
    string_list_t source_names;
    string_list_t include_paths;
    int saved_include_paths;
    int saved_source_names;
    int pointer_safety;
    uint8_t safety_stack[64];
    int safety_depth;
    // Where the pointer-safety pragmas stood when the marks were saved: a
    // failed text must not leave its pushes in force.
    int saved_safety_depth;
    int saved_pointer_safety;
    pp_macro_t** macros;
    int macro_count;
    int macro_capacity;
    // Where each name's macro sits in the table (values are table indexes),
    // so that neither a look-up nor a definition walks the table.
    name_index_t macro_index;
    int guard[macro_guard_size];
    int guard_end;
    // Set when one expansion of the current line overran its bound: what is
    // left of the line is copied without expanding.
    bool expansion_overrun;
};

extern pp_state_t pp;

// Texts.
bool text_reserve(pp_text_t* text, size_t extra);
bool text_append(pp_text_t* text, const char* bytes, size_t count);
// One character: stored in place while there is room (the common case).
inline bool text_append_char(pp_text_t* text, char c) {
    if (text->length + 1 < text->capacity) {
        text->data[text->length++] = c;
        text->data[text->length] = '\0';
        return true;
    }
    return text_append(text, &c, 1);
}

// Copies one piece of quoted text: an opening ' or ", a byte inside quotes,
// an escape pair inside quotes as a whole, or the closing quote. True when
// `p` stood on quoted text and was stepped past it; `quote` holds the open
// quote character (0 outside quotes).
inline bool copy_quoted_text(const char*& p, char& quote, pp_text_t* out) {
    char c = *p;
    if (quote) {
        if (c == '\\' && p[1]) {
            text_append(out, p, 2);
            p += 2;
            return true;
        }
        if (c == quote)
            quote = 0;
    } else if (c == '\'' || c == '"') {
        quote = c;
    } else {
        return false;
    }
    text_append_char(out, c);
    ++p;
    return true;
}

void text_clear(pp_text_t* text);
void text_free(pp_text_t* text);
void text_truncate(pp_text_t* text, size_t length);
const char* text_string(const pp_text_t* text);
// A zero-terminated tracked copy (null when memory is short).
char* pp_copy(const char* bytes, size_t count);

inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
inline bool is_ident_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool is_ident_char(int c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Inputs (preprocessor_input.cpp).
int next_input_char();
// Reads the next logical line into pp.line; 0 at the end of the text (the
// base input on top and nothing collected).
size_t read_logical_line();
bool top_is_base();
// Opens and pushes an include file; false after reporting.
bool open_include_file(const char* name, bool try_name_first);
void free_input(pp_input_t* input);

// Macros (preprocessor_macros.cpp).
uint32_t macro_name_hash(const char* name, size_t length);
int find_macro_n(const char* name, size_t length);
// find_macro_n, refreshing the text of __FILE__, __LINE__, __DATE__ and
// __TIME__.
int lookup_macro(const char* name, size_t length);
void free_macro_table();

// Expansion (preprocessor_expand.cpp). The result is a tracked text or null
// for an empty one.
char* expand_macros_in_text(const char* text, size_t length);
// Expands pp.line into pp.output.
void expand_current_line();
// Argument lists: separated by commas at depth 0, ended by the closing
// parenthesis. `position` starts after the opening parenthesis and ends after
// the closing one. False when the text ends first.
struct pp_arguments_t {
    char** items;
    int count;
    int capacity;
};
// The text being scanned. The current line may be continued by the next
// logical line while the arguments of a call are collected, so scanners of
// it hold positions, never pointers.
struct pp_scan_t {
    const char* text;
    size_t length;
    bool is_line;  // the text is pp.line
};
// `reported` (when given) tells whether a failure was already reported;
// a text that simply ends first is not.
bool collect_macro_arguments(pp_scan_t* scan, size_t* position, pp_arguments_t* arguments,
                             bool* reported = nullptr);
void free_arguments(pp_arguments_t* arguments);

// Conditions (preprocessor_if.cpp): the value of an if or elif operand.
bool evaluate_if_expression(const char* operand);

// Out-of-memory report shared by the preprocessor's files.
void report_preprocessor_memory();
// The report for a text that could not grow: too large, or memory short.
void report_text_failure(const pp_text_t* text);

}  // namespace interp

#endif
