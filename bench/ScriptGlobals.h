// For the benchmarks that compile a few script functions once and then time
// one-line calls of them: the one-time set-up, and the script's globals read
// and written from the host.
#ifndef TVK_BENCH_SCRIPTGLOBALS_H
#define TVK_BENCH_SCRIPTGLOBALS_H

#include <cstdint>
#include <string>

#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/script_env.h"
#include "interpreter/symbol_table.h"

// What the compiler and the machine said since the set-up, for the error a
// failed benchmark reports.
inline std::string& script_messages() {
    static std::string messages;
    return messages;
}

// Sets up the script environment and runs functions_text (named file_name)
// on the first call; true when both went well, on this call and every later
// one.
inline bool functions_compiled_once(const char* functions_text, const char* file_name) {
    static int state = 0;
    if (state == 0) {
        interp::set_message_callback([](const char* text) { script_messages() += text; });
        state = interp::create_script_environment() &&
                        interp::run_named_script_text(functions_text, file_name) == 0
                    ? 1
                    : -1;
    }
    return state == 1;
}

// The script's global int `name`, which must be declared.
inline int32_t& global_int(const char* name) {
    interp::symbol_t* symbol = interp::lookup_symbol(interp::namespace_ordinary, name);
    return interp::global_cells_of(interp::script_environment())[symbol->value.ival].ival;
}

#endif
