// Message reporting. Buffers are sized from the format, as the reports are
// short texts with at most a name or a number substituted.
#include "interpreter/script_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interpreter/vm.h"

namespace interp {

namespace {

void write_to_stderr(const char* text) { fputs(text, stderr); }

// Never null: set_message_callback puts the default back for a null callback, so every report
// calls it without checking.
message_callback_t installed_callback = write_to_stderr;
int message_count = 0;
int failed = 0;
// Set by the first script_error; later errors are dropped until clear_script_recovering lowers it.
int recovering = 0;
int (*line_query)() = nullptr;
int (*omit_line_numbers)() = nullptr;
const char* contact = "";

// A line query (the lexer's) wins; otherwise the running instruction's line, where a negative
// answer becomes 0.
int reported_line() {
    if (line_query)
        return line_query();
    int line = current_run_line();
    return line < 0 ? 0 : line;
}

void report(const char* prefix, const char* format, va_list arguments) {
    char text[1024];
    char shape[64];
    if (omit_line_numbers && omit_line_numbers())
        snprintf(shape, sizeof shape, "%%s\n");
    else
        snprintf(shape, sizeof shape, "%s line %d: %%s\n", prefix, reported_line());
    char body[1024];
    vsnprintf(body, sizeof body, format, arguments);
    // Body and result are both cut to 1023 characters, so a long body can lose the final line end.
    snprintf(text, sizeof text, shape, body);
    installed_callback(text);
}

}  // namespace

void set_message_callback(message_callback_t callback) {
    installed_callback = callback ? callback : write_to_stderr;
}

message_callback_t message_callback() { return installed_callback; }

void post_message(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Every message ends its line, so that the next one starts on its own
    // (a cut text gives its last character to the line end).
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] != '\n') {
        // When vsnprintf cut the text to 1023 characters, writing past it would leave the buffer,
        // so the last character gives way to the line end.
        if (length == sizeof text - 1)
            --length;
        text[length] = '\n';
        text[length + 1] = '\0';
    }
    installed_callback(text);
}

void script_error(const char* format, ...) {
    // Returns before counting, so errors during recovery are neither counted nor reported.
    if (recovering)
        return;
    recovering = 1;
    message_count++;
    failed = 1;
    va_list arguments;
    va_start(arguments, format);
    report("Error", format, arguments);
    va_end(arguments);
}

void script_warning(const char* format, ...) {
    message_count++;
    va_list arguments;
    va_start(arguments, format);
    report("Warning", format, arguments);
    va_end(arguments);
}

// Ignores the recovering flag and adds no prefix: every call is counted and passed on.
void post_error_message(const char* text) {
    message_count++;
    failed = 1;
    installed_callback(text);
}

int script_message_count() { return message_count; }
void clear_message_count() { message_count = 0; }
int script_failed() { return failed; }
void clear_script_failed() { failed = 0; }
void set_script_failed() { failed = 1; }
int script_recovering() { return recovering; }
void set_script_recovering() { recovering = 1; }
void clear_script_recovering() { recovering = 0; }
void set_script_line_query(int (*query)()) { line_query = query; }
void set_omit_line_numbers_query(int (*query)()) { omit_line_numbers = query; }
void set_support_contact(const char* text) { contact = text ? text : ""; }
const char* support_contact() { return contact; }

}  // namespace interp
