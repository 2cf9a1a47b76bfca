// The preprocessor's input stack: texts and included files read character by
// character, and the logical lines built from them (comments removed, splices
// joined, leading whitespace dropped).
#include <cstring>

#include "interpreter/include_file_host.h"
#include "interpreter/preprocessor_state.h"
#include "interpreter/tracked_memory.h"
#include "platform/tvkLog.h"

namespace interp {

namespace {

const size_t file_chunk = 512;
// Comment texts grow in small steps and never beyond this.
const size_t comment_step = 5;
const size_t max_comment_bytes = 1u << 16;

comment_hook_t comment_hook = nullptr;
pp_text_t comment_text = {nullptr, 0, 0, comment_step, max_comment_bytes, false, false};

// Collects a comment character for the hook (nothing without a hook; a
// comment too long for the bound is handed on cut short).
void keep_comment_char(int c) {
    if (comment_hook && !comment_text.too_large)
        text_append_char(&comment_text, char(c));
}

void hand_comment_to_hook() {
    if (!comment_hook)
        return;
    comment_hook(text_string(&comment_text));
    text_free(&comment_text);
}

// Reads the next chunk of a file input; false at its end (or on an error,
// which ends the file as well).
bool refill_file(pp_input_t* input) {
    if (!input->file_buffer) {
        input->file_buffer = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, file_chunk + 1));
        if (!input->file_buffer) {
            report_preprocessor_memory();
            return false;
        }
        set_block_mark(__FILE__, __LINE__, input->file_buffer, tracked_mark_keep);
    }
    long got = read_include_descriptor(input->descriptor, input->file_buffer, file_chunk);
    if (got <= 0)
        return false;
    input->buffer = input->file_buffer;
    input->position = 0;
    input->left = size_t(got);
    return true;
}

bool at_line_end(int c) { return c == '\n' || c == -1; }

// A newline ends the line: the quote state is checked and reset.
void close_quotes_at_line_end() {
    if (pp.quote == quote_double || pp.quote == quote_single) {
        char quote = pp.quote == quote_double ? '"' : '\'';
        if (pp.skip_level != 0)
            text_append_char(&pp.line, quote);
        else
            preprocessor_error(quote == '"' ? "unbalanced \"" : "unbalanced '");
    }
    pp.quote = quote_none;
}

// Blanks before the first collected character are dropped. False when the
// line cannot hold the character.
bool collect(char c) {
    if (pp.line.length == 0 && is_blank(c))
        return true;
    return text_append_char(&pp.line, c);
}

// The next character that is not a carriage return.
int next_char_without_cr() {
    int c;
    do
        c = next_input_char();
    while (c == '\r');
    return c;
}

void skip_block_comment() {
    int previous = 0;
    for (;;) {
        int c = next_char_without_cr();
        if (c == -1)
            break;
        if (c == '\n')
            pp.top->line++;
        if (previous == '*' && c == '/') {
            // The '*' of the closing delimiter was kept: drop it.
            if (comment_text.length > 0)
                text_truncate(&comment_text, comment_text.length - 1);
            break;
        }
        keep_comment_char(c);
        previous = c;
    }
    hand_comment_to_hook();
}

// Up to the line end, which is pushed back; a backslash before the line end
// continues the comment.
void skip_line_comment() {
    for (;;) {
        int c = next_char_without_cr();
        if (c == -1)
            break;
        if (c == '\\') {
            int after = next_char_without_cr();
            if (after == '\n') {
                pp.top->line++;
                keep_comment_char('\n');
                continue;
            }
            if (after == -1)
                break;
            keep_comment_char(c);
            c = after;
        }
        if (c == '\n') {
            pp.pushed_back = '\n';
            break;
        }
        keep_comment_char(c);
    }
    hand_comment_to_hook();
}

// After a slash outside quotes: a comment (one blank, unless the line is
// still empty), or the slash itself.
bool handle_slash() {
    int after = next_char_without_cr();
    if (after == '*' || after == '/') {
        if (after == '*')
            skip_block_comment();
        else
            skip_line_comment();
        return pp.line.length == 0 || collect(' ');
    }
    if (after != -1)
        pp.pushed_back = after;
    return collect('/');
}

// After a backslash: a splice, or the backslash with the next character.
bool handle_backslash() {
    int after = next_char_without_cr();
    if (after == '\n') {
        pp.top->line++;
        return true;
    }
    if (after == -1) {
        preprocessor_error("Unexpected end of file");
        return true;
    }
    return collect('\\') && collect(char(after));
}

// An include directive whose name is given in angle brackets: the name is
// read like a quoted text, so that // inside it is no comment.
bool line_is_include_so_far() {
    const char* p = pp.line.data;
    if (!p || *p != '#')
        return false;
    ++p;
    while (is_blank(*p))
        ++p;
    if (strncmp(p, "include", 7) != 0)
        return false;
    p += 7;
    while (is_blank(*p))
        ++p;
    return *p == '\0';
}

void update_quote_state(char c) {
    switch (pp.quote) {
    case quote_none:
        if (c == '"')
            pp.quote = quote_double;
        else if (c == '\'')
            pp.quote = quote_single;
        else if (c == '<' && line_is_include_so_far())
            pp.quote = quote_angle;
        break;
    case quote_double:
        if (c == '"')
            pp.quote = quote_none;
        break;
    case quote_single:
        if (c == '\'')
            pp.quote = quote_none;
        break;
    case quote_angle:
        if (c == '>')
            pp.quote = quote_none;
        break;
    }
}

// The end of the top input with nothing collected: pop it. False when the
// base input is on top now (the text is finished).
bool end_of_input_reached() {
    if (pp.if_depth > 0 && pp.depth == 2)
        preprocessor_error("unterminated `#if' conditional");
    if (top_is_base())
        return false;
    pop_input();
    return !top_is_base();
}

int open_in_directory(const char* directory, const char* name) {
    size_t length = strlen(directory) + 1 + strlen(name) + 1;
    char* path = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, length));
    if (!path) {
        report_preprocessor_memory();
        return -1;
    }
    strcpy(path, directory);
    strcat(path, "/");
    strcat(path, name);
    int descriptor = open_include_descriptor(path);
    tracked_free(__FILE__, __LINE__, path);
    return descriptor;
}

}  // namespace

void set_comment_hook(comment_hook_t hook) {
    comment_hook = hook;
    text_free(&comment_text);
}

bool top_is_base() { return !pp.top || !pp.top->next; }

int preprocessor_line() { return pp.top ? pp.top->line : 0; }
namespace {

// The interpreter's own names: constants kept outside the table of source
// names. A game may give one of its texts the same name; removing that name
// then removes the game's copy only, never the name the base input and the
// interpreter's anonymous texts (and their symbols and macros) hold.
const char own_script_name[] = "::script::";
const char own_string_name[] = "STRING";

// `own`: the name is one of the constants above and is used as it is; any
// other name is stored in (or found in) the table of source names.
void push_input_named(int descriptor, const char* source_name, const char* shown_name, bool own) {
    pp_input_t* input =
        static_cast<pp_input_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(pp_input_t)));
    const char* name = nullptr;
    if (input)
        name = own ? source_name : intern_source_name(source_name ? source_name : "");
    if (!name) {
        tracked_free(__FILE__, __LINE__, input);
        if (descriptor > 0)
            close_include_descriptor(descriptor);
        if (pp.top)
            report_preprocessor_memory();
        return;
    }
    // An input lives until it is popped, possibly after a roll-back.
    set_block_mark(__FILE__, __LINE__, input, tracked_mark_keep);
    input->descriptor = descriptor;
    input->source_name = name;
    input->shown_name = shown_name;
    input->next = pp.top;
    pp.top = input;
    pp.depth++;
    if (descriptor > 0)
        pp.file_inputs++;
}

void push_text_input(const char* text, const char* source_name, bool own) {
    pp_input_t* below = pp.top;
    push_input_named(text_input_descriptor, source_name, own_script_name, own);
    if (pp.top == below)
        return;
    pp.top->buffer = text ? text : "";
    pp.top->position = 0;
    pp.top->left = strlen(pp.top->buffer);
}

}  // namespace

const char* interpreter_source_name() { return own_script_name; }
const char* preprocessor_source_name() { return pp.top ? pp.top->source_name : own_script_name; }
int input_depth() { return pp.depth; }

void push_base_input() { push_input_named(0, own_script_name, own_script_name, true); }

void push_input(int descriptor, const char* source_name, const char* shown_name) {
    push_input_named(descriptor, source_name, shown_name, false);
}

void push_script_input(const char* text) { push_text_input(text, own_string_name, true); }
void push_interpreter_input(const char* text) { push_text_input(text, own_script_name, true); }
void push_named_input(const char* text, const char* source_name) { push_text_input(text, source_name, false); }

void free_input(pp_input_t* input) {
    if (input->descriptor > 0) {
        close_include_descriptor(input->descriptor);
        pp.file_inputs--;
    }
    tracked_free(__FILE__, __LINE__, input->file_buffer);
    tracked_free(__FILE__, __LINE__, input);
}

void pop_input() {
    pp_input_t* input = pp.top;
    if (!input || !input->next)
        return;
    pp.top = input->next;
    pp.depth--;
    free_input(input);
}

int next_input_char() {
    if (pp.pushed_back >= 0) {
        int c = pp.pushed_back;
        pp.pushed_back = -1;
        return c;
    }
    pp_input_t* input = pp.top;
    if (!input)
        return -1;
    if (input->left == 0 && (input->descriptor <= 0 || !refill_file(input)))
        return -1;
    input->left--;
    return static_cast<unsigned char>(input->buffer[input->position++]);
}

size_t read_logical_line() {
    text_clear(&pp.line);
    pp.quote = quote_none;
    for (;;) {
        int c = next_input_char();
        if (c == '\r')
            continue;
        if (c == -1) {
            if (pp.top)
                pp.top->line++;
            if (pp.line.length > 0) {
                close_quotes_at_line_end();
                return pp.line.length;
            }
            if (!end_of_input_reached())
                return 0;
            continue;
        }
        if (c == '\n') {
            pp.top->line++;
            if (pp.line.length == 0 && !top_is_base()) {
                pp.quote = quote_none;
                continue;
            }
            close_quotes_at_line_end();
            return pp.line.length;
        }
        bool kept = true;
        if (c == '\\')
            kept = handle_backslash();
        else if (c == '/' && pp.quote == quote_none)
            kept = handle_slash();
        else {
            update_quote_state(char(c));
            kept = collect(char(c));
        }
        if (!kept) {
            // The line could not be stored: the rest of it is dropped, and
            // the report names the line it was on.
            bool too_large = pp.line.too_large;
            while (!at_line_end(c = next_input_char()))
                ;
            text_clear(&pp.line);
            pp.quote = quote_none;
            if (pp.top)
                pp.top->line++;
            if (too_large)
                preprocessor_error("Line too long (more than %u bytes)", unsigned(pp.line.limit - 1));
            else
                report_preprocessor_memory();
            if (c == -1 && pp.top)
                pp.top->line--;  // the end of the input counts it again
            return 0;
        }
    }
}

bool open_include_file(const char* name, bool try_name_first) {
    if (pp.file_inputs >= max_include_nesting) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "include refused: %s nested deeper than %d files", name,
               max_include_nesting);
        preprocessor_error("include files nested too deeply (%d): %s", max_include_nesting, name);
        return false;
    }
    int descriptor = try_name_first ? open_include_descriptor(name) : -1;
    for (uint32_t i = 0; descriptor < 0 && i < pp.include_paths.count; ++i)
        descriptor = open_in_directory(pp.include_paths.entries[i], name);
    if (descriptor < 0) {
        preprocessor_error("failed to open include file %s", name);
        return false;
    }
    pp_input_t* below = pp.top;
    push_input(descriptor, name, name);
    return pp.top != below;
}

}  // namespace interp
