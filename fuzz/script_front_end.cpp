// Script texts through the preprocessor and the lexer, which the compiler
// drives (their top-level code runs, stopped by a watchdog when it loops). A leading byte below 32 fails that allocation of the
// run as if memory were short. Every text that fails must leave the tracked
// memory, the symbol table, the macro table, the source names, the string
// table and the input stack exactly as they were before it, but for the
// include paths of earlier texts that its commands removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzzSupport.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

using fuzz::check;

const char* const source = "fuzz.c";

using baseline_t = fuzz::script_baseline_t;

baseline_t now() { return fuzz::script_baseline(); }

bool same(const baseline_t& a, const baseline_t& b) { return a == b; }

void quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::run_watchdog_t* watchdog = nullptr;
    if (!watchdog) {
        check(create_script_environment() != nullptr);
        set_message_callback(quiet);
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
    baseline_t before = now();
    int include_paths_before = include_path_count();
    set_tracked_failure_countdown(failing);
    watchdog->arm(200);
    int result = run_named_script_text(text.c_str(), source);
    watchdog->disarm();
    set_tracked_failure_countdown(0);
    if (result != 0) {
        // Only the name of the text itself, pushed before its marks, stays.
        remove_source_name(source);
        // What its commands took away of the older state stays away (as a
        // name ":rm" removes does): an include path an earlier text added
        // and this one removed freed its stored copy.
        int paths_removed = include_paths_before - include_path_count();
        check(paths_removed >= 0);
        before.blocks -= uint32_t(paths_removed);
        baseline_t after = now();
        if (!same(after, before)) {
            fprintf(stderr, "after a failed text: blocks %u/%u symbols %u/%u macros %d/%d sources %d/%d strings %u/%u depth %d/%d if %d/%d\n",
                    after.blocks, before.blocks, after.symbols, before.symbols, after.macros, before.macros,
                    after.sources, before.sources, after.strings, before.strings, after.depth, before.depth, after.if_depth, before.if_depth);
        }
        check(same(now(), before));
    } else {
        // What a text that compiled defined stays until it is removed by its
        // source name; then nothing is left, unless an included file defined
        // names under its own.
        remove_symbols_of_source(source);
        remove_macros_of_source(source);
        remove_source_name(source);
        // Literals of top-level code stay interned until taken back.
        strings_pop_to(before.strings);
        // Include paths added by a ":-I" command stay, as they should.
        bool added_paths = include_path_count() != include_paths_before;
        if (text.find("include") == std::string::npos && !added_paths) {
            // A name it bound keeps its cell for the name (see the baseline).
            baseline_t after = now();
            if (!after.same_but_waiting_names(before))
                fprintf(stderr, "after a text that compiled: blocks %u/%u symbols %u/%u strings %u/%u\n",
                        after.blocks, before.blocks, after.symbols, before.symbols, after.strings, before.strings);
            check(after.same_but_waiting_names(before));
        }
    }
    check(input_depth() == 1);
    clear_script_failed();
    clear_script_recovering();
    return 0;
}
