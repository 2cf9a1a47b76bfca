// `__setjmp` at every level of a recursion: a compiled script function arms
// its own jump buffer at each level, and the deepest level jumps back to the
// first. The work grows with the depth, so a cost that stays bounded per
// level and per jump record makes 4 times the depth cost about 4 times the
// time; a cost that walks every frame for every record, 16 times.
//
// Method. The functions are compiled once; each pass compiles and runs a
// one-line call, timed in this thread's CPU time, at 10,000 and at 40,000
// levels alternately, and the fastest pass of each depth is kept. Reported:
// `x_depth_4` (the 40,000-deep pass over the 10,000-deep one; goal: at most
// 8) and `x_plain` (the 40,000-deep pass over the same recursion without
// jump buffers, which shows what arming costs per level).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/ScriptGlobals.h"
#include "bench/ThreadCpuSeconds.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"

using namespace interp;

namespace {

const int shallow_depth = 10000;
const int deep_depth = 40000;

// down(n) arms jb[n] and goes one level deeper; the deepest level jumps to
// jb[0], whose __setjmp then gives 1 and down(0) returns 1000. plain(n) is the
// same recursion without the buffers.
const char* const functions_text =
    "int jb[40001][7]; int depth; int result;\n"
    "int down(int n) { if (__setjmp(jb[n]) != 0) return 1000 + n;\n"
    "  if (n == depth) __longjmp(jb[0], 1); return down(n + 1); }\n"
    "int plain(int n) { if (n == depth) return 1000; return plain(n + 1); }\n";

bool ready() { return functions_compiled_once(functions_text, "setjmp.c"); }

// One pass at `depth`: its thread CPU seconds, or a negative number when the
// call did not give the result it must.
double timed_pass(const char* function, int depth) {
    std::string call = "depth = " + std::to_string(depth) + "; result = " + function + "(0);";
    global_int("result") = 0;
    double start = ThreadCpuSeconds();
    int failed = run_script_text(call.c_str());
    double seconds = ThreadCpuSeconds() - start;
    return failed == 0 && global_int("result") == 1000 ? seconds : -1;
}

void BM_SetjmpAtEveryLevel(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError(("the functions did not compile: " + script_messages()).c_str());
        return;
    }
    double shallow = 1e9, deep = 1e9, plain = 1e9;
    for (auto _ : state) {
        double s = timed_pass("down", shallow_depth);
        double d = timed_pass("down", deep_depth);
        double p = timed_pass("plain", deep_depth);
        if (s < 0 || d < 0 || p < 0) {
            state.SkipWithError(("a pass went wrong: " + script_messages()).c_str());
            return;
        }
        shallow = std::min(shallow, s);
        deep = std::min(deep, d);
        plain = std::min(plain, p);
    }
    state.counters["ms_10000"] = shallow * 1e3;
    state.counters["ms_40000"] = deep * 1e3;
    state.counters["x_depth_4"] = deep / shallow;
    state.counters["x_plain"] = deep / plain;
}
BENCHMARK(BM_SetjmpAtEveryLevel)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
