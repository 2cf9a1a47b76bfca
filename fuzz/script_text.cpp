// Whole C programs through the script runner's environment: the C library
// with its prototypes, the host printf, puts, putchar and exit, the top level
// and then main, a run stopped by a watchdog when it outlasts its budget. A
// leading byte below 32 fails that allocation of the text's compilation as
// if memory were short. No program may crash or hang; every program that
// fails to compile must leave the declared names, the script memory in use,
// the tracked blocks, the string table, the macros, the source names and the
// input stack as they were before it; one that ran is forgotten and the next
// starts from the same place.
#include <algorithm>
#include <set>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/GameFilePath.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/ScriptFuzzSupport.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "tests/runner/ScriptRunner.h"

using namespace interp;

namespace {

using fuzz::check;

const char* const source = "fuzz.c";
// Run time each program may take before the watchdog stops it.
const int run_budget_ms = 100;

void quiet(const char*) {}
int discard(void*, char) { return 1; }

// The declared names (identifiers the lexer met and nobody declared are
// bookkeeping: a program that declares one takes it over), each with its
// namespace, level and type code.
std::vector<std::string> declared_names() {
    std::vector<std::string> names;
    for (int i = 0; i < symbol_bucket_count; ++i)
        for (symbol_t* s = symbol_bucket(i); s; s = s->next)
            if (type_code(s->type) != type_code_undeclared)
                names.push_back(std::string(s->name) + "/" + std::to_string(s->name_space) + "/" +
                                std::to_string(s->level) + "/" + std::to_string(type_code(s->type)));
    std::sort(names.begin(), names.end());
    return names;
}

struct baseline_t {
    std::vector<std::string> names;
    uint64_t script_bytes;
    uint32_t blocks;
    uint32_t strings;
    int macros;
    int sources;
    int depth;
    int if_depth;
    bool operator==(const baseline_t& b) const {
        return names == b.names && script_bytes == b.script_bytes && blocks == b.blocks &&
               strings == b.strings && macros == b.macros && sources == b.sources && depth == b.depth &&
               if_depth == b.if_depth;
    }
};

// Taken with no level stack held (a program that ran keeps its stack for the
// next run; a failed one gives it back).
baseline_t baseline() {
    release_vm_stacks();
    return {declared_names(), script_memory().bytes_in_use(), tracked_live_blocks(), strings_count(),
            macro_count(),    source_name_count(),           input_depth(),         if_depth()};
}

void report_difference(const baseline_t& before, const baseline_t& after) {
    fprintf(stderr,
            "after a failed program: names %zu/%zu script bytes %llu/%llu blocks %u/%u strings %u/%u "
            "macros %d/%d sources %d/%d\n",
            after.names.size(), before.names.size(), (unsigned long long)after.script_bytes,
            (unsigned long long)before.script_bytes, after.blocks, before.blocks, after.strings, before.strings,
            after.macros, before.macros, after.sources, before.sources);
    for (const std::string& name : after.names)
        if (!std::binary_search(before.names.begin(), before.names.end(), name))
            fprintf(stderr, "  kept: %s\n", name.c_str());
    for (const std::string& name : before.names)
        if (!std::binary_search(after.names.begin(), after.names.end(), name))
            fprintf(stderr, "  lost: %s\n", name.c_str());
}

// Blocks a program allocated and did not free are freed after it, so that
// leaks do not pile up in script memory from one program to the next: the
// library's allocation builtins are wrapped to keep a list of live blocks.
std::set<script_addr_t> live_blocks;
builtin_fn library_malloc, library_calloc, library_realloc, library_free;

builtin_fn library_function(const char* name) {
    int count = 0;
    const script_lib_entry_t* table = stdlib_builtin_table(&count);
    for (int i = 0; i < count; ++i)
        if (strcmp(table[i].name, name) == 0)
            return table[i].function;
    return nullptr;
}

val_t remember_result(val_t result) {
    if (result.p.p)
        live_blocks.insert(result.p.p);
    return result;
}
val_t malloc_wrapper() { return remember_result(library_malloc()); }
val_t calloc_wrapper() { return remember_result(library_calloc()); }
val_t realloc_wrapper() {
    script_addr_t old_block = script_args_t::current().pointer_at(0).p;
    val_t result = library_realloc();
    if (result.p.p || script_args_t::current().uint_at(1) == 0)
        live_blocks.erase(old_block);  // moved, or freed by a size of 0
    return remember_result(result);
}
val_t free_wrapper() {
    live_blocks.erase(script_args_t::current().pointer_at(0).p);
    return library_free();
}

const script_lib_entry_t allocation_wrappers[] = {
    {"malloc", malloc_wrapper, nullptr},
    {"calloc", calloc_wrapper, nullptr},
    {"realloc", realloc_wrapper, nullptr},
    {"free", free_wrapper, nullptr},
};

void find_allocation_builtins() {
    library_malloc = library_function("malloc");
    library_calloc = library_function("calloc");
    library_realloc = library_function("realloc");
    library_free = library_function("free");
    check(library_malloc && library_calloc && library_realloc && library_free);
}

void free_leaked_blocks() {
    for (script_addr_t address : live_blocks)
        if (void* block = script_translate(address, 1))
            tracked_script_free(__FILE__, __LINE__, block);
    live_blocks.clear();
}

// The files programs open land in a scratch folder of the fuzzer's own,
// which no run leaves behind for good, however it ends.
void use_private_game_directory() {
    const std::string& directory = fuzz::ScratchFolder::Path("tvk_fuzz_script_text_");
    check(!directory.empty());
    SetGameStartDirectory(directory.c_str());
}

// Identifiers the prelude mentioned without declaring them (parameter names
// of the prototypes). A program that declares one takes it over and its
// roll-back removes it: harmless, but the baseline would see blocks go. The
// programs' own are removed with their source after each program.
void remove_stray_identifiers() {
    std::vector<symbol_t*> stray;
    for (int i = 0; i < symbol_bucket_count; ++i)
        for (symbol_t* s = symbol_bucket(i); s; s = s->next)
            if (type_code(s->type) == type_code_undeclared)
                stray.push_back(s);
    for (symbol_t* s : stray)
        delete_symbol(s);
}

bool prepare() {
    fuzz::QuietWarnings();
    set_message_callback(quiet);
    find_allocation_builtins();
    check(ScriptRunner::Prepare(allocation_wrappers, 4));
    ScriptRunner::SetOutput(format_sink_t{discard, nullptr});
    use_private_game_directory();
    fuzz::settle_script_lists();
    // One program that runs, so that whatever a first run makes exists.
    const char* argv[] = {"fuzz"};
    ScriptRunner::RunProgram("int main(void) { char b[8]; sprintf(b, \"%d\", 1); return 0; }", source, 1, argv);
    ScriptRunner::Forget(source);
    remove_stray_identifiers();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = prepare();
    static fuzz::run_watchdog_t* watchdog = new fuzz::run_watchdog_t();
    (void)ready;
    uint32_t failing = 0;
    if (size > 0 && data[0] < 32) {
        failing = data[0] + 1;
        ++data;
        --size;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    baseline_t before = baseline();
    const char* argv[] = {"fuzz", "argument"};
    set_tracked_failure_countdown(failing);
    watchdog->arm(run_budget_ms);
    runner_outcome_t outcome = ScriptRunner::RunProgram(text.c_str(), source, 2, argv);
    watchdog->disarm();
    set_tracked_failure_countdown(0);
    ScriptRunner::Forget(source);
    if (!outcome.compiled) {
        baseline_t after = baseline();
        if (!(after == before))
            report_difference(before, after);
        check(after == before);
        live_blocks.clear();  // the roll-back freed what the program allocated
    } else {
        strings_pop_to(before.strings);
        free_leaked_blocks();
    }
    close_all_script_files();
    check(input_depth() == 1);
    clear_script_failed();
    clear_script_recovering();
    return 0;
}
