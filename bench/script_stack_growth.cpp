// A deep recursion grows its level's value stack from the fresh stack's
// size: the growth must make 4 times the depth cost about 4 times the time.
// A stack grown by a fixed step is moved once every step, and where the
// allocator moves the block (the sanitizer's always does) the cost becomes
// the square of the depth.
//
// Method. The function is compiled once; each pass frees the idle level
// stacks (so that the run grows its stack anew), then compiles and runs a
// one-line call, timed in this thread's CPU time, at 10,000 and at 40,000
// levels alternately; the fastest pass of each depth is kept. Reported:
// `x_depth_4` (the 40,000-deep pass over the 10,000-deep one; goal: at most
// 6) and the two times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/ScriptGlobals.h"
#include "bench/ThreadCpuSeconds.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/vm.h"

using namespace interp;

namespace {

const int shallow_depth = 10000;
const int deep_depth = 40000;

const char* const functions_text =
    "int result;\n"
    "int dive(int n) { if (n == 0) return 0; return dive(n - 1) + 1; }\n";

bool ready() { return functions_compiled_once(functions_text, "dive.c"); }

// One pass at `depth` from a fresh stack: its thread CPU seconds, or a
// negative number when the call did not give the depth back.
double timed_pass(int depth) {
    release_vm_stacks();
    std::string call = "result = dive(" + std::to_string(depth) + ");";
    global_int("result") = 0;
    double start = ThreadCpuSeconds();
    int failed = run_script_text(call.c_str());
    double seconds = ThreadCpuSeconds() - start;
    return failed == 0 && global_int("result") == depth ? seconds : -1;
}

void BM_DeepRecursionGrowsItsStack(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError(("the function did not compile: " + script_messages()).c_str());
        return;
    }
    double shallow = 1e9, deep = 1e9;
    for (auto _ : state) {
        double s = timed_pass(shallow_depth);
        double d = timed_pass(deep_depth);
        if (s < 0 || d < 0) {
            state.SkipWithError(("a pass went wrong: " + script_messages()).c_str());
            return;
        }
        shallow = std::min(shallow, s);
        deep = std::min(deep, d);
    }
    state.counters["ms_10000"] = shallow * 1e3;
    state.counters["ms_40000"] = deep * 1e3;
    state.counters["x_depth_4"] = deep / shallow;
}
BENCHMARK(BM_DeepRecursionGrowsItsStack)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
