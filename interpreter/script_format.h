// Formatted output for scripts (printf, fprintf, sprintf and the host's own
// printing through the same rules): the format walk with the library's own
// flags, and the number-to-text routines behind it.
//
// Flags beyond C's: "|" centres the text in its width, "!" centres it and,
// for a floating-point text, puts its point at the middle of the field; "b"
// converts to binary. Integer and string texts are cut to a given precision.
//
// The format is read with its length (it comes out of script memory), and
// every argument is taken from the cells the script actually passed: a
// conversion without an argument ends the output. A variable argument whose
// type the compiled code recorded is read as what it is: "%d" of a double
// prints it truncated, "%f" of an int widens it, "%s" or "%n" of a number is
// refused like a null pointer.
#ifndef TVK_INTERPRETER_SCRIPT_FORMAT_H
#define TVK_INTERPRETER_SCRIPT_FORMAT_H

#include <cstdint>

#include "interpreter/script_lib_access.h"

namespace interp {

// Where the characters go. `put` answers 1 when it took the character and 0
// when it refuses it; the output ends at the first refusal. `put_run`, when
// set, takes `count` copies of one character at once (a field's padding,
// which may run to billions) and answers how many it took; fewer than
// `count` is a refusal.
struct format_sink_t {
    int (*put)(void* state, char c);
    void* state;
    uint32_t (*put_run)(void* state, char c, uint32_t count) = nullptr;
};

// Formats the format (`length` bytes; a zero byte also ends it) with the
// arguments from index `first` on; answers the number of characters the sink
// took, or -1 when that number does not fit an int (as C's printf fails with
// EOVERFLOW). Inside a run the output also ends where the stop poll ends the
// run (vm_builtin_work).
int format_output(const format_sink_t& sink, const char* format, uint32_t length,
                  const script_args_t& args, int first);

// Size every number text buffer must have.
const int number_text_size = 512;
// Floating-point precisions above this are taken as this (the text must fit
// the buffer, also for the largest doubles in "f" form).
const int max_float_precision = 150;

// Number texts; each answers the text's length. Base 10 writes a negative
// value with "-"; other bases write the value's bits as an unsigned number.
// long has the width of int in scripts, so the long routines are the same.
int int_to_text(int32_t value, char* buffer, int base);
int uint_to_text(uint32_t value, char* buffer, int base);
inline int long_to_text(int32_t value, char* buffer, int base) { return int_to_text(value, buffer, base); }
inline int ulong_to_text(uint32_t value, char* buffer, int base) { return uint_to_text(value, buffer, base); }
// The value in "f" form (letter 'f') or "e" form ('e' or 'E', which is also
// the exponent letter) with `precision` decimals; `strip` removes trailing
// zeros and then a trailing point. Infinities and NaN give "inf" and "nan".
int double_to_text(double value, char* buffer, int precision, char letter, int strip);

}  // namespace interp

#endif
