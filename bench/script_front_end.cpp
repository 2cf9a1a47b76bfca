// Front-end speed: a generated 5,000-line script preprocessed, read and
// compiled (its top-level statements are not run), against a bare tokenizer
// over the same text in the same run ("x_bare": how many times the bare pass
// the front end takes).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

// Declarations, expressions, literals, comments and macro calls in the
// proportions of a game's action scripts.
std::string make_script(int lines) {
    // The text compiles: a failed one would be timed through its error
    // recovery and roll-back instead.
    std::string text = "#define SQUARE(x) ((x) * (x))\n#define LIMIT 100\nint x, y;\n";
    char line[256];
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: snprintf(line, sizeof line, "int value%d = SQUARE(%d) + LIMIT; // counter\n", i, i); break;
        case 1: snprintf(line, sizeof line, "double ratio%d = %d.5 * 1e3 / (value%d + 1);\n", i, i, i - 1); break;
        case 2: snprintf(line, sizeof line, "char *name%d = \"actor \" \"%d\\n\";\n", i, i); break;
        case 3: snprintf(line, sizeof line, "if (value%d >= LIMIT && ratio%d != 0) x += y << 2; /* c */\n", i - 3, i - 2); break;
        default: snprintf(line, sizeof line, "#if LIMIT > %d\nint big%d;\n#endif\n", i, i); break;
        }
        text += line;
    }
    return text;
}

const std::string& script() {
    static const std::string text = make_script(5000);
    return text;
}

void quiet(const char*) {}

// Counts tokens the simplest way: runs of identifier characters, numbers,
// quoted texts and single punctuation characters.
int bare_tokens(const std::string& text) {
    int tokens = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isspace(c)) {
            ++i;
        } else if (isalnum(c) || c == '_') {
            while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '.'))
                ++i;
            ++tokens;
        } else if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            ++i;
            ++tokens;
        } else {
            ++i;
            ++tokens;
        }
    }
    return tokens;
}

double front_end_once() {
    double start = ThreadCpuSeconds();
    int result = run_named_script_text(script().c_str(), "bench.c");
    double took = ThreadCpuSeconds() - start;
    remove_symbols_of_source("bench.c");
    remove_macros_of_source("bench.c");
    remove_source_name("bench.c");
    if (result != 0)
        fprintf(stderr, "the bench script failed to compile\n");
    return took;
}

void BM_FrontEnd(benchmark::State& state) {
    create_script_environment();
    set_message_callback(quiet);
    execute_top_level = 0;
    double front = 0, bare = 0;
    for (auto _ : state) {
        front += front_end_once();
        double start = ThreadCpuSeconds();
        benchmark::DoNotOptimize(bare_tokens(script()));
        bare += ThreadCpuSeconds() - start;
    }
    state.counters["lines_per_s"] = benchmark::Counter(5000.0 * double(state.iterations()) / front);
    state.counters["x_bare"] = front / bare;
}
BENCHMARK(BM_FrontEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
