// Whole script texts through the compiler: preprocessing, declarations,
// statements and expressions, and the run of their top-level code (stopped
// by a watchdog when it loops). A leading byte below 32 fails that
// allocation of the text as if memory were short. No text may crash or
// hang, and every text that fails must leave the tracked memory, the symbol
// table, the macro table, the source names, the string table and the input
// stack exactly as they were before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzzSupport.h"
#include "interpreter/script_builtin_registry.h"

using namespace interp;

namespace {

using fuzz::check;

const char* const source = "fuzz.c";

void quiet(const char*) {}

val_t out_builtin() { return int_value(0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::run_watchdog_t* watchdog = nullptr;
    if (!watchdog) {
        check(create_script_environment() != nullptr);
        set_message_callback(quiet);
        script_add_builtinfunc("out", out_builtin);
        fuzz::settle_script_lists();
        watchdog = new fuzz::run_watchdog_t();
    }
    uint32_t failing = 0;
    if (size > 0 && data[0] < 32) {
        failing = data[0] + 1;
        ++data;
        --size;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::script_baseline_t before = fuzz::script_baseline();
    set_tracked_failure_countdown(failing);
    watchdog->arm(200);
    int result = run_named_script_text(text.c_str(), source);
    watchdog->disarm();
    set_tracked_failure_countdown(0);
    if (result != 0) {
        remove_source_name(source);
        fuzz::script_baseline_t after = fuzz::script_baseline();
        if (!(after == before))
            fprintf(stderr, "after a failed text: blocks %u/%u symbols %u/%u macros %d/%d strings %u/%u\n",
                    after.blocks, before.blocks, after.symbols, before.symbols, after.macros,
                    before.macros, after.strings, before.strings);
        check(after == before);
    } else {
        remove_symbols_of_source(source);
        remove_macros_of_source(source);
        remove_source_name(source);
        strings_pop_to(before.strings);
    }
    check(input_depth() == 1);
    clear_script_failed();
    clear_script_recovering();
    return 0;
}
