// Macro expansion: texts are scanned for identifiers that name macros; a
// call's arguments are collected, substituted (expanded on their own, as
// written beside ##, or as a string literal after #) and the replacement is
// scanned again with the macro in the guard, so that a macro mentioning
// itself is not expanded again.
#include <cstring>

#include "interpreter/preprocessor_state.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

// Growth steps: argument_step for the text that collects one call argument, expansion_step for
// each expansion text.
const size_t argument_step = 512;
const size_t expansion_step = 10;

// An empty text capped at max_expansion_bytes; callers that need another bound overwrite limit
// afterwards, as continue_line and expand_macros_in_text do.
pp_text_t new_expansion_text() {
    return pp_text_t{nullptr, 0, 0, expansion_step, max_expansion_bytes, false, false};
}

// Names may also hold '$', so a$b is scanned and looked up as one name.
bool is_name_start(int c) { return is_ident_start(c) || c == '$'; }
bool is_name_char(int c) { return is_ident_char(c) || c == '$'; }

// Continues the current line with the next logical line, joined by one
// blank. False after reporting when the text has ended.
bool continue_line(pp_scan_t* scan) {
    // With the base input on top there is no further line to read, so a call cannot span lines
    // here.
    if (top_is_base()) {
        preprocessor_error("Illegal line continuation during macro expansion");
        return false;
    }
    // read_logical_line overwrites pp.line, so the part read so far is copied out first; a line
    // never filled has null data, and "" stands in for it.
    char* saved = pp_copy(pp.line.data ? pp.line.data : "", pp.line.length);
    if (!saved) {
        report_preprocessor_memory();
        return false;
    }
    size_t saved_length = pp.line.length;
    read_logical_line();
    pp_text_t next = new_expansion_text();
    next.limit = 0;
    // An empty line with the base input now on top means the text ran out; the old line is then
    // put back alone, with no blank added.
    bool ended = pp.line.length == 0 && top_is_base();
    if (!ended)
        text_append(&next, text_string(&pp.line), pp.line.length);
    // The line is rebuilt as the saved text, one blank and the new line, so "F(a," followed by
    // "b)" becomes "F(a, b)". The saved prefix is unchanged, so positions the caller holds stay
    // valid.
    text_clear(&pp.line);
    text_append(&pp.line, saved, saved_length);
    if (!ended) {
        text_append_char(&pp.line, ' ');
        text_append(&pp.line, text_string(&next), next.length);
    }
    // Both texts are checked before they are freed, and the scan is repointed before any error is
    // returned.
    bool failed = pp.line.failed || next.failed;
    text_free(&next);
    tracked_free(__FILE__, __LINE__, saved);
    // The buffer of pp.line may have moved while it grew, so the scan takes its address and its
    // new, longer length again.
    scan->text = text_string(&pp.line);
    scan->length = pp.line.length;
    if (ended) {
        preprocessor_error("Illegal line continuation during macro expansion");
        return false;
    }
    if (failed) {
        report_preprocessor_memory();
        return false;
    }
    return true;
}

// Grows the list by doubling, starting at 4. On success the argument is copied and current is
// emptied for the next one; on failure current is left as it was, so the caller can tell a failed
// text from a failed allocation.
bool add_argument(pp_arguments_t* arguments, pp_text_t* current) {
    if (arguments->count == arguments->capacity) {
        int capacity = arguments->capacity ? arguments->capacity * 2 : 4;
        void* items = tracked_realloc(__FILE__, __LINE__, arguments->items, sizeof(char*) * capacity);
        if (!items)
            return false;
        arguments->items = static_cast<char**>(items);
        arguments->capacity = capacity;
    }
    char* copy = pp_copy(text_string(current), current->length);
    if (!copy)
        return false;
    arguments->items[arguments->count++] = copy;
    text_clear(current);
    return true;
}

// Quotes in a string literal made by #: a backslash before every backslash
// and double quote.
void append_stringified(pp_text_t* out, const char* argument) {
    text_append_char(out, '"');
    for (const char* p = argument; *p; ++p) {
        if (*p == '\\' || *p == '"')
            text_append_char(out, '\\');
        text_append_char(out, *p);
    }
    text_append_char(out, '"');
}

// Copies a number with its suffix and exponent, so that 1e10 or 0x1F never
// offer a macro name.
size_t copy_number(const pp_scan_t* scan, size_t position, pp_text_t* out) {
    // A sign counts only right after e or E, and not as the first byte: 1e+5 is copied whole, and
    // so is 0x1E+2, since the sign follows an E.
    size_t start = position;
    while (position < scan->length) {
        char c = scan->text[position];
        bool exponent_sign = (c == '+' || c == '-') && position > start &&
                             (scan->text[position - 1] == 'e' || scan->text[position - 1] == 'E');
        if (!is_name_char(static_cast<unsigned char>(c)) && c != '.' && !exponent_sign)
            break;
        ++position;
    }
    text_append(out, scan->text + start, position - start);
    return position;
}

// Declared ahead because scan_text and expand_macro_call call each other.
void scan_text(pp_scan_t* scan, size_t position, int guard_base, pp_text_t* out);

// The argument expanded on its own, with an empty guard range above the
// current one; the argument as written when nothing expanded.
void append_expanded_argument(const char* argument, pp_text_t* out) {
    // A non-line scan, so an argument never pulls in further lines. The guard base is the current
    // guard end, leaving an empty range, so macros already being expanded outside may expand again
    // inside the argument, as in F(F(x)).
    pp_scan_t scan = {argument, strlen(argument), false};
    pp_text_t expanded = new_expansion_text();
    scan_text(&scan, 0, pp.guard_end, &expanded);
    // A failure is passed on to out together with its too-large flag; an empty expansion adds
    // nothing.
    if (expanded.failed) {
        out->failed = true;
        out->too_large = out->too_large || expanded.too_large;
    } else if (expanded.length > 0) {
        text_append(out, expanded.data, expanded.length);
    }
    text_free(&expanded);
}

// Parameters are stored as the bytes -1 to -count. Example: byte 0xFE reads as -2, so it is
// parameter 2 when the macro has at least two; negative bytes beyond the count are copied as text.
bool is_parameter(char c, int count) {
    int value = static_cast<signed char>(c);
    return value < 0 && -value <= count;
}

// Builds the replacement of a call from the stored text and the arguments.
void substitute(const pp_macro_t* macro, const pp_arguments_t& arguments, pp_text_t* out) {
    for (const char* p = macro->replacement; *p && !out->failed; ++p) {
        if (!is_parameter(*p, macro->parameter_count)) {
            text_append_char(out, *p);
            continue;
        }
        // The parameter number is 1-based, so it indexes the arguments from 0 and no_expand from
        // 1. expand_macro_call has already checked that the argument count equals parameter_count.
        int number = -static_cast<signed char>(*p);
        const char* argument = arguments.items[number - 1];
        size_t length = out->length;
        if (macro->no_expand[number]) {
            text_append(out, argument, strlen(argument));
        } else if (length >= 1 && out->data[length - 1] == '#') {
            text_truncate(out, length - 1);
            append_stringified(out, argument);
        } else if (length >= 2 && out->data[length - 2] == '#') {
            text_truncate(out, length - 2);
            append_stringified(out, argument);
        } else {
            append_expanded_argument(argument, out);
        }
    }
}

// Parenthesised groups right after a call move into its replacement, so
// that a replacement ending in a macro name takes its arguments from the
// source. Returns the position after the last group.
size_t take_following_groups(pp_scan_t* scan, size_t position, pp_text_t* out) {
    // Each group is taken whole, up to its matching ')', skipping parentheses inside quoted
    // literals and escaped bytes. Blanks between groups are copied along with the group that
    // follows them, and blanks before text that is no group are left in the scan.
    for (;;) {
        size_t look = position;
        while (look < scan->length && is_blank(scan->text[look]))
            ++look;
        if (look >= scan->length || scan->text[look] != '(')
            return position;
        size_t start = look;
        int depth = 0;
        char quote = 0;
        for (;;) {
            if (look >= scan->length) {
                // Only a source line can run on; otherwise, or when the base input is on top, the
                // open group is copied as it stands and the scan ends.
                if (!scan->is_line || top_is_base()) {
                    preprocessor_error("Missing `)'");
                    text_append(out, scan->text + start, look - start);
                    return look;
                }
                // On failure continue_line has already reported, and the end of the scan is
                // returned so the caller stops.
                if (!continue_line(scan))
                    return scan->length;
                continue;
            }
            char c = scan->text[look++];
            if (quote) {
                if (c == '\\' && look < scan->length)
                    ++look;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
        }
        text_append(out, scan->text + start, look - start);
        position = look;
    }
}

// Searches only the guard slots from guard_base up, so expansions started below that base do not
// block a name.
bool in_guard(int index, int guard_base) {
    for (int i = guard_base; i < pp.guard_end; ++i)
        if (pp.guard[i] == index)
            return true;
    return false;
}

// One identifier at `position`: expanded into `out` when it names a macro
// that may expand here, else copied. Returns the position after what was
// consumed.
size_t expand_macro_call(pp_scan_t* scan, size_t position, int guard_base, pp_text_t* out) {
    size_t start = position;
    while (position < scan->length && is_name_char(static_cast<unsigned char>(scan->text[position])))
        ++position;
    size_t length = position - start;
    // Once the guard has overrun, no name is looked up, and the rest of the text is copied
    // unexpanded.
    int index = pp.expansion_overrun ? -1 : lookup_macro(scan->text + start, length);
    if (index < 0 || in_guard(index, guard_base)) {
        text_append(out, scan->text + start, length);
        return position;
    }
    const pp_macro_t* macro = pp.macros[index];
    size_t after = position;
    // A macro with no parameters and no empty list expands without any parentheses. A
    // function-like name that is not followed by '(' is copied as plain text.
    bool called = macro->parameter_count > 0 || macro->empty_parameter_list;
    if (called) {
        while (after < scan->length && is_blank(scan->text[after]))
            ++after;
        if (after >= scan->length || scan->text[after] != '(') {
            text_append(out, scan->text + start, length);
            return position;
        }
        ++after;
    }
    // The guard holds at most macro_guard_size entries. The overrun flag stays set until
    // expand_macros_in_text or expand_current_line clears it, so the error is given once per text.
    if (pp.guard_end >= macro_guard_size) {
        preprocessor_error("Macro expansion nested too deeply (more than %d macros)", macro_guard_size);
        pp.expansion_overrun = true;
        text_append(out, scan->text + start, length);
        return position;
    }
    // The macro goes into the guard before its arguments are read, and is taken out again on every
    // path that follows.
    pp.guard[pp.guard_end++] = index;
    pp_arguments_t arguments = {};
    if (called) {
        bool reported = false;
        bool collected = collect_macro_arguments(scan, &after, &arguments, &reported);
        // `()` is one empty argument, the whole call of an empty list.
        bool empty_call = arguments.count == 1 && arguments.items[0][0] == '\0';
        // Example: a macro M() with no parameters, called as M(), yields one empty argument,
        // counted as 0 given. A one-parameter macro called with () gets that one empty argument.
        int given = macro->parameter_count == 0 && empty_call ? 0 : arguments.count;
        // The position returned is just after the name, so the text of a failed call is scanned
        // again as ordinary text.
        if (!collected || given != macro->parameter_count) {
            if (!reported)
                preprocessor_error("Macro syntax error");
            free_arguments(&arguments);
            pp.guard_end--;
            text_append(out, scan->text + start, length);
            return position;
        }
    }
    pp_text_t replacement = new_expansion_text();
    substitute(macro, arguments, &replacement);
    free_arguments(&arguments);
    // Groups after the call are taken only for function-like macros whose replacement is not
    // empty.
    if (called && macro->replacement[0])
        after = take_following_groups(scan, after, &replacement);
    if (replacement.failed) {
        out->failed = true;
        out->too_large = out->too_large || replacement.too_large;
    } else {
        // The rescan keeps the caller's guard base, and this macro is now in the guard, so its own
        // name in the result is copied and not expanded. As a non-line scan, it cannot run on into
        // further lines.
        pp_scan_t rescan = {text_string(&replacement), replacement.length, false};
        scan_text(&rescan, 0, guard_base, out);
    }
    text_free(&replacement);
    pp.guard_end--;
    return after;
}

// Quoted literals are copied byte for byte, with each escape kept as a pair, so no name inside
// them expands. Numbers are copied whole; names go to expand_macro_call. The loop stops as soon as
// out has failed.
void scan_text(pp_scan_t* scan, size_t position, int guard_base, pp_text_t* out) {
    char quote = 0;
    while (position < scan->length && !out->failed) {
        char c = scan->text[position];
        if (quote) {
            if (c == '\\' && position + 1 < scan->length) {
                text_append(out, scan->text + position, 2);
                position += 2;
                continue;
            }
            if (c == quote)
                quote = 0;
            text_append_char(out, c);
            ++position;
        } else if (c == '"' || c == '\'') {
            quote = c;
            text_append_char(out, c);
            ++position;
        } else if (is_digit(c) || (c == '.' && position + 1 < scan->length &&
                                   is_digit(scan->text[position + 1]))) {
            position = copy_number(scan, position, out);
        } else if (is_name_start(static_cast<unsigned char>(c))) {
            position = expand_macro_call(scan, position, guard_base, out);
        } else {
            text_append_char(out, c);
            ++position;
        }
    }
}

}  // namespace

// Reads from just after the '(' of a call. Arguments split at commas outside nesting; '(' and '{'
// both nest, and a ')' or '}' at depth 0 ends the call. Leading blanks are dropped and a run of
// blanks becomes one. Example: (a, (b,c), "x,y") gives a, (b,c) and "x,y".
bool collect_macro_arguments(pp_scan_t* scan, size_t* position, pp_arguments_t* arguments,
                             bool* reported) {
    bool told = false;
    pp_text_t current = {nullptr, 0, 0, argument_step, max_expansion_bytes, false, false};
    int depth = 0;
    char quote = 0;
    size_t p = *position;
    bool done = false;
    bool ok = true;
    while (!done && ok) {
        // At the end of the scanned text only a source line can go on: continue_line joins the
        // next logical line, and reports itself when it cannot.
        if (p >= scan->length) {
            ok = scan->is_line && continue_line(scan);
            told = scan->is_line;
            continue;
        }
        char c = scan->text[p++];
        // A backslash keeps the byte after it, inside quotes or not, so an escaped quote or
        // bracket changes no state.
        if (c == '\\') {
            text_append_char(&current, c);
            if (p < scan->length)
                text_append_char(&current, scan->text[p++]);
        } else if (quote) {
            if (c == quote)
                quote = 0;
            text_append_char(&current, c);
        } else if (c == '"' || c == '\'') {
            quote = c;
            text_append_char(&current, c);
        } else if (c == '(' || c == '{') {
            ++depth;
            text_append_char(&current, c);
        } else if ((c == ')' || c == '}') && depth == 0) {
            ok = add_argument(arguments, &current);
            done = true;
            if (!ok && !current.failed) {
                report_preprocessor_memory();
                told = true;
            }
        } else if (c == ')' || c == '}') {
            --depth;
            text_append_char(&current, c);
        } else if (c == ',' && depth == 0) {
            ok = add_argument(arguments, &current);
            if (!ok && !current.failed) {
                report_preprocessor_memory();
                told = true;
            }
        } else if (is_blank(c)) {
            if (current.length > 0 && !is_blank(current.data[current.length - 1]))
                text_append_char(&current, ' ');
        } else {
            text_append_char(&current, c);
        }
        if (current.failed)
            ok = false;
    }
    if (ok && !done)
        ok = false;
    // A text that failed, for example one that grew beyond max_expansion_bytes, is reported here,
    // once.
    if (current.failed) {
        report_text_failure(&current);
        told = true;
    }
    text_free(&current);
    *position = p;
    if (reported)
        *reported = told;
    return ok;
}

// Leaves the list empty and zeroed, so it may be filled or freed again.
void free_arguments(pp_arguments_t* arguments) {
    for (int i = 0; i < arguments->count; ++i)
        tracked_free(__FILE__, __LINE__, arguments->items[i]);
    tracked_free(__FILE__, __LINE__, arguments->items);
    *arguments = pp_arguments_t{};
}

// Expands a separate text without line continuation, keeping the guard entries already in place.
// Returns null when it fails or when the result is empty; otherwise the caller receives the
// tracked buffer. The limit bounds only the growth: a 100-byte text may reach 100 + 65536 bytes.
char* expand_macros_in_text(const char* text, size_t length) {
    pp_scan_t scan = {text, length, false};
    pp_text_t out = new_expansion_text();
    // The bound is on what expanding adds, not on the text itself.
    out.limit = length + max_expansion_bytes;
    pp.expansion_overrun = false;
    scan_text(&scan, 0, pp.guard_end, &out);
    if (out.failed) {
        report_text_failure(&out);
        text_free(&out);
        return nullptr;
    }
    if (out.length == 0) {
        text_free(&out);
        return nullptr;
    }
    return out.data;
}

// Each line starts with an empty guard and a cleared overrun flag. Its output is built in
// pp.output and left empty when it fails, after the error has been reported.
void expand_current_line() {
    pp_scan_t scan = {text_string(&pp.line), pp.line.length, true};
    pp.expansion_overrun = false;
    pp.guard_end = 0;
    text_clear(&pp.output);
    scan_text(&scan, 0, 0, &pp.output);
    if (pp.output.failed) {
        report_text_failure(&pp.output);
        text_clear(&pp.output);
    }
    pp.quote = quote_none;
}

}  // namespace interp
