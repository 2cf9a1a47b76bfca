// The interpreter's messages: every text (compile errors, warnings, run-time
// errors of the virtual machine, what builtins print) goes as one finished
// text to a single host callback. Errors and warnings carry a line prefix;
// post_message passes its text on as it is, ending its line.
#ifndef TVK_INTERPRETER_SCRIPT_MESSAGES_H
#define TVK_INTERPRETER_SCRIPT_MESSAGES_H

#include "interpreter/script_embedding.h"

namespace interp {

// message_callback_t: script_embedding.h.

// Installs the host function that receives every message: errors, warnings,
// run-time errors of the virtual machine and what builtins print. Called on
// the main thread, once per finished text; the text is only valid during the
// call. Null restores the default, which writes to the standard error stream.
void set_message_callback(message_callback_t callback);
message_callback_t message_callback();

// Formats into a 1024-byte buffer and passes the text on, with a line end
// when it has none.
void post_message(const char* format, ...);
// "Error line %d: %s\n": reported once per recovery episode; sets the failed
// flag. "Warning line %d: %s\n" always.
void script_error(const char* format, ...);
void script_warning(const char* format, ...);
// An error that is reported every time (the preprocessor's): counts as an
// error and sets the failed flag; the text is passed on unchanged.
void post_error_message(const char* text);

int script_message_count();
void clear_message_count();
int script_failed();
void clear_script_failed();
// Raises the failed flag without a message (a nested text gives an outer
// run its failure back).
void set_script_failed();
int script_recovering();
void clear_script_recovering();
void set_script_recovering();

// Where the line of an error comes from (the lexer's current token). Without
// one, the line of the running instruction is used (0 when idle).
void set_script_line_query(int (*query)());
// Non-zero answers drop the line prefix.
void set_omit_line_numbers_query(int (*query)());

// Support contact appended to the virtual machine's crash and compilation
// messages (a setting).
void set_support_contact(const char* contact);
const char* support_contact();

}  // namespace interp

#endif
