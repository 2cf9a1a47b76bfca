// Script texts through the preprocessor and the lexer (the compile driver
// reads every token). A leading byte below 32 fails that allocation of the
// run as if memory were short. Every text that fails must leave the tracked
// memory, the symbol table, the macro table, the source names, the string
// table and the input stack exactly as they were before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"

namespace {

using fuzz::check;

const char* const source = "fuzz.c";

struct baseline_t {
    uint32_t blocks;
    uint32_t symbols;
    int macros;
    int sources;
    uint32_t strings;
    int depth;
    int if_depth;
};

baseline_t now() {
    return {tracked_live_blocks(), symbol_count(), macro_count(), source_name_count(),
            strings_count(),       input_depth(),  if_depth()};
}

bool same(const baseline_t& a, const baseline_t& b) {
    return a.blocks == b.blocks && a.symbols == b.symbols && a.macros == b.macros &&
           a.sources == b.sources && a.strings == b.strings && a.depth == b.depth &&
           a.if_depth == b.if_depth;
}

void quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        check(create_script_environment() != nullptr);
        set_message_callback(quiet);
        ready = true;
    }
    uint32_t failing = 0;
    if (size > 0 && data[0] < 32) {
        failing = data[0] + 1;
        ++data;
        --size;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    baseline_t before = now();
    set_tracked_failure_countdown(failing);
    int result = run_named_script_text(text.c_str(), source);
    set_tracked_failure_countdown(0);
    if (result != 0) {
        // Only the name of the text itself, pushed before its marks, stays.
        remove_source_name(source);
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
        if (text.find("include") == std::string::npos)
            check(same(now(), before));
    }
    check(input_depth() == 1);
    clear_script_failed();
    clear_script_recovering();
    return 0;
}
