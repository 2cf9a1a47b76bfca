// Compile time against the size of the text. For each kind of element
// (macros, structure members, locals, labels, statements, globals, literals
// with a zero inside) ten texts of n elements and one text of 10n are
// compiled in the same run; "growth"
// is the large text's time per element over the small texts' (about 1 when
// compile time is linear in the text, about 10 when every element walks
// what came before it). Each text is compiled once untimed first. Globals stop at 6,000 and 60,000: a text may not
// have more than 65,536 global cells.
//
// "InitialisedGlobal" compiles a global structure of 750 MB given a short
// initialiser and the same global without one, in turns: "ratio" is the
// initialised one's time over the bare one's (the goal is at most 2: an
// initialiser costs what it holds, not the object), "pages" the pages of
// memory each touched (minor faults) per compile.
//
// "kept_bytes" is the tracked memory the large text leaves behind (its
// symbols, macros and code) per byte of its text; "peak_bytes" the most it
// held at once while it compiled (the driver's copy of the text included),
// per byte of its text.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

void append_line(std::string* text, const char* format, int number) {
    char line[128];
    snprintf(line, sizeof line, format, number);
    *text += line;
}

typedef std::string (*text_maker_t)(int elements);

std::string macros_text(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        append_line(&text, "#define MACRO_%d (%d + 1)\n", i);
    append_line(&text, "int macro_last = MACRO_%d;\n", n - 1);
    return text;
}

std::string members_text(int n) {
    std::string text = "struct wide {\n";
    for (int i = 0; i < n; ++i)
        append_line(&text, "    int member_%d;\n", i);
    text += "};\nstruct wide *wide_pointer;\n";
    append_line(&text, "int wide_last(void) { return wide_pointer->member_%d; }\n", n - 1);
    return text;
}

std::string locals_text(int n) {
    std::string text = "int many_locals(void) {\n";
    for (int i = 0; i < n; ++i)
        append_line(&text, "    int local_%d;\n", i);
    append_line(&text, "    local_%d = 1;\n", n - 1);
    append_line(&text, "    return local_%d;\n}\n", n - 1);
    return text;
}

std::string labels_text(int n) {
    std::string text = "int many_labels(void) {\n    int count = 0;\n";
    for (int i = 0; i < n; ++i)
        append_line(&text, "label_%d: count++;\n", i);
    text += "    if (count < 0) goto label_0;\n    return count;\n}\n";
    return text;
}

std::string statements_text(int n) {
    std::string text = "int statement_total;\nvoid many_statements(void) {\n";
    for (int i = 0; i < n; ++i)
        append_line(&text, "    statement_total = statement_total + %d;\n", i % 100);
    text += "}\n";
    return text;
}

std::string globals_text(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        append_line(&text, "int global_%d;\n", i);
    append_line(&text, "int global_last(void) { return global_%d; }\n", n - 1);
    return text;
}

// Top-level statements each keeping a literal with a zero inside: its own
// block, listed with the text's strings.
std::string zero_literals_text(int n) {
    std::string text = "char *zero_literal;\n";
    for (int i = 0; i < n; ++i)
        append_line(&text, "zero_literal = \"a\\0b%d\";\n", i);
    return text;
}

void quiet(const char*) {}

// Compiles a text and removes everything it defined, so that each text
// starts from the same environment. The time covers the compilation only.
double compile_once(const std::string& text, uint64_t* kept_bytes, uint64_t* peak_bytes = nullptr) {
    static const char source[] = "growth.c";
    uint64_t before = tracked_total_bytes();
    reset_tracked_peak();
    double start = ThreadCpuSeconds();
    int result = run_named_script_text(text.c_str(), source);
    double took = ThreadCpuSeconds() - start;
    if (kept_bytes)
        *kept_bytes = tracked_total_bytes() - before;
    if (peak_bytes)
        *peak_bytes = tracked_peak_bytes() - before;
    remove_symbols_of_source(source);
    remove_macros_of_source(source);
    remove_source_name(source);
    if (result != 0)
        fprintf(stderr, "a growth text failed to compile\n");
    return took;
}

void make_environment_once() {
    static bool environment_made = false;
    if (!environment_made) {
        create_script_environment();
        set_message_callback(quiet);
        environment_made = true;
    }
}

void measure_growth(benchmark::State& state, text_maker_t make_text, int small) {
    make_environment_once();
    const int factor = 10;
    const std::string small_text = make_text(small);
    const std::string large_text = make_text(small * factor);
    // Untimed first runs: the tables a large text needs (block records, name
    // indexes, the heap itself) grow once, and a growth paid only by the
    // large text would read as time per element.
    compile_once(small_text, nullptr);
    compile_once(large_text, nullptr);
    double small_seconds = 0, large_seconds = 0;
    uint64_t kept = 0, peak = 0;
    for (auto _ : state) {
        for (int i = 0; i < factor; ++i)
            small_seconds += compile_once(small_text, nullptr);
        large_seconds += compile_once(large_text, &kept, &peak);
    }
    double runs = double(state.iterations());
    double elements = double(small) * factor;
    state.counters["us_per_elem_small"] = small_seconds / runs / elements * 1e6;
    state.counters["us_per_elem_large"] = large_seconds / runs / elements * 1e6;
    state.counters["growth"] = large_seconds / small_seconds;
    state.counters["kept_bytes"] = double(kept) / double(large_text.size());
    state.counters["peak_bytes"] = double(peak) / double(large_text.size());
}

long minor_faults() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_InitialisedGlobal(benchmark::State& state) {
    const char* const structure = "struct pair { int a; char name[782936748]; };\n";
    const std::string bare = std::string(structure) + "struct pair p;\n";
    const std::string initialised = std::string(structure) + "struct pair p = {7, \"ab\"};\n";
    double bare_seconds = 0, initialised_seconds = 0;
    long bare_pages = 0, initialised_pages = 0;
    make_environment_once();
    compile_once(bare, nullptr);
    compile_once(initialised, nullptr);
    for (auto _ : state) {
        long faults = minor_faults();
        bare_seconds += compile_once(bare, nullptr);
        bare_pages += minor_faults() - faults;
        faults = minor_faults();
        initialised_seconds += compile_once(initialised, nullptr);
        initialised_pages += minor_faults() - faults;
    }
    double runs = double(state.iterations());
    state.counters["bare_ms"] = bare_seconds / runs * 1e3;
    state.counters["initialised_ms"] = initialised_seconds / runs * 1e3;
    state.counters["ratio"] = initialised_seconds / bare_seconds;
    state.counters["bare_pages"] = double(bare_pages) / runs;
    state.counters["initialised_pages"] = double(initialised_pages) / runs;
}

void BM_Macros(benchmark::State& state) { measure_growth(state, macros_text, 10000); }
void BM_Members(benchmark::State& state) { measure_growth(state, members_text, 10000); }
void BM_Locals(benchmark::State& state) { measure_growth(state, locals_text, 10000); }
void BM_Labels(benchmark::State& state) { measure_growth(state, labels_text, 10000); }
void BM_Statements(benchmark::State& state) { measure_growth(state, statements_text, 10000); }
void BM_Globals(benchmark::State& state) { measure_growth(state, globals_text, 6000); }
void BM_ZeroLiterals(benchmark::State& state) { measure_growth(state, zero_literals_text, 10000); }

// One iteration compiles 200,000 elements of a kind (120,000 globals); a
// slow build can take minutes.
BENCHMARK(BM_Macros)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Members)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Locals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Labels)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Statements)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Globals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZeroLiterals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InitialisedGlobal)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
