// Formatted input for scripts (fscanf, sscanf): the scan walk over a
// character source.
//
// Every value is stored through the script pointer its conversion was given,
// inside that pointer's area: a text that does not fit ("s", "c", "[") is
// reported and ends scanning, with the part that fits stored and terminated.
// A conversion without an argument, or whose argument is known to be no
// pointer, ends scanning too.
#ifndef TVK_INTERPRETER_SCRIPT_SCAN_H
#define TVK_INTERPRETER_SCRIPT_SCAN_H

#include <cstdint>

#include "interpreter/script_lib_access.h"

namespace interp {

// Where the characters come from: `get` answers the next character (0-255)
// or -1 at the end; `unget` gives one character back.
struct scan_source_t {
    int (*get)(void* state);
    void (*unget)(void* state, int c);
    void* state;
};

// Scans with the format (`length` bytes; a zero byte also ends it), storing
// through the arguments from index `first` on. Answers the number of
// conversions, or -1 when the input ended before the first one.
int scan_input(const scan_source_t& source, const char* format, uint32_t length, const script_args_t& args,
               int first);

}  // namespace interp

#endif
