// Sequences of script texts (separated by a line holding only "%%") run one
// after the other, so that later texts can define again, complete or
// declare again what earlier ones made. Every text that fails must leave the
// macro table, the source names, the string table and the input stack as
// they were before it, and no more tracked blocks or symbols (it may use up
// names an earlier text met and nobody declared, as a text that succeeds
// does, and a callback stub it built for an earlier function stays with that
// function, block and instructions, as stubs are built once and kept); the
// texts after it must find the earlier definitions intact, the macros it
// took away or defined again included (a freed one is caught by the
// sanitizer). No text may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzzSupport.h"
#include "interpreter/callback_stub.h"
#include "interpreter/script_builtin_registry.h"

using namespace interp;

namespace {

using fuzz::check;

const size_t max_texts = 4;
const char* const sources[max_texts] = {"seq0.c", "seq1.c", "seq2.c", "seq3.c"};

void quiet(const char*) {}

val_t out_builtin() { return int_value(0); }

// The macro table in definition order: each macro's parameter count and
// replacement. The four whose text follows the input and the clock are left
// out: any text that reads them refreshes them in place.
std::vector<std::string> macro_table_contents() {
    std::vector<int> refreshed;
    for (const char* name : {"__FILE__", "__LINE__", "__DATE__", "__TIME__"})
        refreshed.push_back(find_macro(name));
    std::vector<std::string> contents;
    for (int i = 0; i < macro_count(); ++i) {
        bool skip = false;
        for (int index : refreshed)
            skip = skip || index == i;
        if (!skip)
            contents.push_back(std::to_string(macro_parameter_count(i)) + " " + macro_replacement(i));
    }
    return contents;
}

std::vector<std::string> split_texts(const std::string& input) {
    std::vector<std::string> texts;
    size_t start = 0;
    while (texts.size() + 1 < max_texts) {
        size_t at = input.find("\n%%\n", start);
        if (at == std::string::npos)
            break;
        texts.push_back(input.substr(start, at - start));
        start = at + 4;
    }
    texts.push_back(input.substr(start));
    return texts;
}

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
    std::vector<std::string> texts = split_texts(std::string(reinterpret_cast<const char*>(data), size));
    uint32_t strings = strings_count();
    for (size_t i = 0; i < texts.size(); ++i) {
        std::vector<std::string> macros = macro_table_contents();
        fuzz::script_baseline_t before = fuzz::script_baseline();
        int stubs = callback_stub_count();
        watchdog->arm(200);
        int result = run_named_script_text(texts[i].c_str(), sources[i]);
        watchdog->disarm();
        if (result != 0) {
            remove_source_name(sources[i]);
            fuzz::script_baseline_t after = fuzz::script_baseline();
            int new_stubs = callback_stub_count() - stubs;
            check(new_stubs >= 0);
            before.blocks += uint32_t(2 * new_stubs);
            if (after.blocks > before.blocks || after.symbols > before.symbols)
                fprintf(stderr, "after failed text %zu: blocks %u/%u symbols %u/%u macros %d/%d strings %u/%u\n", i,
                        after.blocks, before.blocks, after.symbols, before.symbols, after.macros, before.macros,
                        after.strings, before.strings);
            check(after.blocks <= before.blocks && after.symbols <= before.symbols &&
                  after.macros == before.macros && after.sources == before.sources &&
                  after.strings == before.strings && after.depth == before.depth &&
                  after.if_depth == before.if_depth);
            // The macros it took away or defined again are back as they were.
            check(macro_table_contents() == macros);
        }
        check(input_depth() == 1);
        check(pending_symbol_changes() == 0);
        clear_script_failed();
        clear_script_recovering();
    }
    for (const char* source : sources) {
        remove_symbols_of_source(source);
        remove_macros_of_source(source);
        remove_source_name(source);
    }
    strings_pop_to(strings);
    return 0;
}
