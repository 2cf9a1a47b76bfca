// Virtual machine speed on hand-assembled code: a counting loop, a recursive
// fib and builtin calls. Each benchmark reports script instructions per
// second and its time relative to the same work done natively in the same
// run ("x_native"); the builtin benchmark reports the cost of one call in
// nanoseconds against the same loop without the call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/peephole.h"
#include "interpreter/script_env.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

// One environment is shared by every benchmark in the process. Each run sets its code and globals
// before executing.
script_env_t env = {};

// Every benchmark calls this first. The static flag makes the storage set-up happen once per
// process, however many benchmarks run.
void set_up_once() {
    static bool ready = false;
    if (ready)
        return;
    init_script_env_storage(&env);
    ready = true;
}

val_t* globals() { return global_cells_of(&env); }

// Owns one code block and frees it on destruction, so a Block must outlive every run of its code.
// op appends one instruction with the operand as an int value and returns the Block, so emits
// chain in program order.
struct Block {
    code_t code = {};
    Block() { code.source_name = "bench"; }
    ~Block() { free_code_block(&code); }
    Block& op(unsigned opcode, int32_t operand = 0, int ext = 0) {
        emit_instruction(&code, opcode, int_value(operand), ext);
        return *this;
    }
};

// Thread CPU time, so that other processes on a loaded machine do not skew
// the ratios.
double seconds_since(double start) { return ThreadCpuSeconds() - start; }

// Points the shared environment at the code and executes it. The callers ignore the returned
// status and check results through globals or vm_run_result.
vm_status_t run(code_t& code) {
    env.code = code;
    return vm_execute(&env);
}

// sum = 0; for (i = 0; i <= last; i++) sum += i;   16 instructions a turn.
void build_loop(Block& loop) {
    // Globals: 0 is i, 1 is last, 2 is sum. Jump operands are relative to the jumping instruction:
    // 5 + 12 lands on the halt at 17, and 15 - 15 returns to 0. One turn runs instructions 0 to
    // 15.
    loop.op(op_bump, 1).op(op_load_var_long, 0)       // 0, 1
        .op(op_bump, 1).op(op_load_var_long, 1)       // 2, 3
        .op(op_le_long).op(op_jump_false_int, 12)     // 4, 5 -> 17
        .op(op_load_var_long, 2)                      // 6
        .op(op_bump, 1).op(op_load_var_long, 0)       // 7, 8
        .op(op_add_long).op(op_store_var_long, 2)     // 9, 10
        .op(op_load_var_long, 0).op(op_inc_long, 1)   // 11, 12
        .op(op_store_var_long, 0).op(op_bump, -1)     // 13, 14
        .op(op_jump, -15)                             // 15 -> 0
        .op(op_halt).op(op_halt);                     // 16, 17
}

// The condition is i <= last and global 1 is set to loop_turns - 1, so exactly 1,000,000 turns
// run.
const int32_t loop_turns = 1000000;
const double loop_instructions_per_turn = 16;

// DoNotOptimize on each turn keeps the compiler from replacing the loop with a closed-form sum, so
// the native time is a real loop of the same length.
__attribute__((noinline)) int64_t native_loop(int32_t last) {
    int64_t sum = 0;
    for (int32_t i = 0; i <= last; i++) {
        sum += i;
        benchmark::DoNotOptimize(sum);
    }
    return sum;
}

void loop_benchmark(benchmark::State& state, bool optimised) {
    set_up_once();
    Block loop;
    build_loop(loop);
    // The instruction count at 671 stays the 16 of the unoptimised layout. instr_per_s for the
    // optimised variant is therefore in those original instructions.
    if (optimised)
        optimise_code(&loop.code);
    double vm_seconds = 0;
    for (auto _ : state) {
        // Globals are reset before each timed run, because the script leaves i past last and sum
        // filled.
        globals()[0].lval = 0;
        globals()[1].lval = loop_turns - 1;
        globals()[2].lval = 0;
        double start = ThreadCpuSeconds();
        run(loop.code);
        vm_seconds += seconds_since(start);
    }
    // The native side runs as many times as the script side did, after the timed loop. x_native is
    // then script time over native time for the same work.
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++)
        benchmark::DoNotOptimize(native_loop(loop_turns - 1));
    double native_seconds = seconds_since(start);
    // For example, 10 iterations give 16 × 1,000,000 × 10 = 160,000,000 instructions.
    double instructions = loop_instructions_per_turn * loop_turns * double(state.iterations());
    state.counters["instr_per_s"] = benchmark::Counter(instructions / vm_seconds);
    state.counters["x_native"] = benchmark::Counter(vm_seconds / native_seconds);
}

void BM_CountingLoop(benchmark::State& state) { loop_benchmark(state, false); }
void BM_CountingLoopOptimised(benchmark::State& state) { loop_benchmark(state, true); }
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountingLoopOptimised)->Unit(benchmark::kMillisecond);

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), a script function.
struct Fib {
    Block body;
    uint32_t code_handle = 0;
    uint32_t function = 0;
    explicit Fib(bool optimised) {
        code_handle = register_code_block(&body.code);
        globals()[50].uival = code_handle;
        function = register_script_function("fib", 50);
        int32_t fib = int32_t(function);
        body.op(op_load_var_int, -1, 1)                                  // 0
            .op(op_bump, 1).op(op_const_int, 2).op(op_lt_int)            // 1-3
            .op(op_jump_false_int, 3)                                    // 4 -> 7
            .op(op_load_var_int, -1, 1).op(op_return)                    // 5, 6
            .op(op_const_int, fib)                                       // 7
            .op(op_bump, 1).op(op_load_var_int, -1, 1)                   // 8, 9
            .op(op_bump, 1).op(op_const_int, 1).op(op_sub_int)           // 10-12
            .op(op_push_arg, 0, 6).op(op_bump, -1)                       // 13, 14
            .op(op_bump, 1).op(op_const_int, 1).op(op_call, 0, 1)        // 15-17
            .op(op_bump, 1).op(op_const_int, fib)                        // 18, 19
            .op(op_bump, 1).op(op_load_var_int, -1, 1)                   // 20, 21
            .op(op_bump, 1).op(op_const_int, 2).op(op_sub_int)           // 22-24
            .op(op_push_arg, 0, 6).op(op_bump, -1)                       // 25, 26
            .op(op_bump, 1).op(op_const_int, 1).op(op_call, 0, 1)        // 27-29
            .op(op_add_int).op(op_return);                               // 30, 31
        if (optimised)
            optimise_code(&body.code);
    }
    // Both handles are released here, before the member body is destroyed and its code freed.
    ~Fib() {
        release_handle(function);
        release_handle(code_handle);
    }
};

__attribute__((noinline)) int32_t native_fib(int32_t n) {
    return n < 2 ? n : native_fib(n - 1) + native_fib(n - 2);
}

void fib_benchmark(benchmark::State& state, bool optimised) {
    set_up_once();
    const int32_t n = 25;
    Fib fib(optimised);
    Block caller;
    // Pushes the function id and the argument 25, calls, and halts, leaving the return value for
    // vm_run_result.
    caller.op(op_bump, 1).op(op_const_int, int32_t(fib.function))
        .op(op_bump, 1).op(op_const_int, n).op(op_push_arg, 0, 6).op(op_bump, -1)
        .op(op_bump, 1).op(op_const_int, 1).op(op_call, 0, 1).op(op_halt);
    double vm_seconds = 0;
    for (auto _ : state) {
        // Each run starts with the local stack top at zero.
        env.local_top = 0;
        double start = ThreadCpuSeconds();
        run(caller.code);
        vm_seconds += seconds_since(start);
        // fib(25) is 75,025.
        if (vm_run_result().ival != 75025)
            state.SkipWithError("wrong fib result");
    }
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++)
        benchmark::DoNotOptimize(native_fib(n));
    double native_seconds = seconds_since(start);
    // fib(n) makes fib(n + 1) leaf calls (7 instructions) and one fewer
    // inner calls (30 instructions).
    double leaves = 121393, inner = 121392;
    double instructions = (7 * leaves + 30 * inner) * double(state.iterations());
    state.counters["instr_per_s"] = benchmark::Counter(instructions / vm_seconds);
    state.counters["x_native"] = benchmark::Counter(vm_seconds / native_seconds);
}

void BM_RecursiveFib(benchmark::State& state) { fib_benchmark(state, false); }
void BM_RecursiveFibOptimised(benchmark::State& state) { fib_benchmark(state, true); }
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveFibOptimised)->Unit(benchmark::kMillisecond);

// Does nothing and returns a default value, so the measured cost is the call mechanism alone.
val_t empty_builtin() { return val_t{}; }

// for (i = 0; i <= last; i++) with or without "builtin();" in the body.
void build_call_loop(Block& loop, uint32_t builtin, bool with_call) {
    // With the call, jump_false at 5 + 10 lands on the halt at 15 and the back jump is 14 - 14 =
    // 0. Without it, 5 + 6 = 11 and 10 - 10 = 0.
    loop.op(op_bump, 1).op(op_load_var_long, 0)                     // 0, 1
        .op(op_bump, 1).op(op_load_var_long, 1)                     // 2, 3
        .op(op_le_long).op(op_jump_false_int, with_call ? 10 : 6);  // 4, 5
    if (with_call)
        loop.op(op_const_int, int32_t(builtin))                     // 6: over the condition
            .op(op_bump, 1).op(op_const_int, 0)                     // 7, 8: no arguments
            .op(op_call_builtin, 0, 0);                             // 9
    loop.op(op_load_var_long, 0).op(op_inc_long, 1).op(op_store_var_long, 0)
        .op(op_bump, -1).op(op_jump, with_call ? -14 : -10)
        .op(op_halt);
}

// Both loops run in every iteration, the calling one first. The call's cost is the time difference
// between them: 0.05 s against 0.02 s over 1,000,000 calls gives 30 ns a call.
void BM_BuiltinCall(benchmark::State& state) {
    set_up_once();
    uint32_t builtin = register_builtin(empty_builtin);
    Block with_call, without_call;
    build_call_loop(with_call, builtin, true);
    build_call_loop(without_call, builtin, false);
    const int32_t turns = 1000000;
    double call_seconds = 0, plain_seconds = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; pass++) {
            globals()[0].lval = 0;
            globals()[1].lval = turns - 1;
            double start = ThreadCpuSeconds();
            run(pass == 0 ? with_call.code : without_call.code);
            (pass == 0 ? call_seconds : plain_seconds) += seconds_since(start);
        }
    }
    double calls = double(turns) * double(state.iterations());
    state.counters["ns_per_call"] = benchmark::Counter((call_seconds - plain_seconds) * 1e9 / calls);
    state.counters["x_plain_loop"] = benchmark::Counter(call_seconds / plain_seconds);
}
BENCHMARK(BM_BuiltinCall)->Unit(benchmark::kMillisecond);

// sum = 0; for (i = 0; i <= last; i++) sum += p[i & 1023];   23 instructions
// a turn, one of them a checked load through a pointer into a script block
// (area check, translation and the freed-memory check).
void build_array_loop(Block& loop) {
    // Global 3 holds the pointer to the script block. i & 1023 keeps the index within the block's
    // 1,024 ints. Jump_false at 5 + 18 lands on the halt at 23, and 22 - 22 returns to 0, so one
    // turn runs instructions 0 to 22.
    loop.op(op_bump, 1).op(op_load_var_long, 0)                   // 0, 1
        .op(op_bump, 1).op(op_load_var_long, 1)                   // 2, 3
        .op(op_le_long).op(op_jump_false_int, 18)                 // 4, 5 -> 23
        .op(op_load_var_long, 2)                                  // 6
        .op(op_bump, 1).op(op_load_var_pointer, 3)                // 7, 8
        .op(op_bump, 1).op(op_load_var_long, 0)                   // 9, 10
        .op(op_bump, 1).op(op_const_int, 1023).op(op_and_int)     // 11-13
        .op(op_index_pointer, 4).op(op_load_at_int)               // 14, 15
        .op(op_add_long).op(op_store_var_long, 2)                 // 16, 17
        .op(op_load_var_long, 0).op(op_inc_long, 1)               // 18, 19
        .op(op_store_var_long, 0).op(op_bump, -1)                 // 20, 21
        .op(op_jump, -22)                                         // 22 -> 0
        .op(op_halt).op(op_halt);                                 // 23, 24
}

__attribute__((noinline)) int64_t native_array_loop(const int32_t* values, int32_t last) {
    int64_t sum = 0;
    for (int32_t i = 0; i <= last; i++) {
        sum += values[i & 1023];
        benchmark::DoNotOptimize(sum);
    }
    return sum;
}

void BM_CheckedArrayLoad(benchmark::State& state) {
    set_up_once();
    const uint32_t bytes = 1024 * 4;
    // 4,096 zeroed bytes of script memory are translated to a host pointer, so the native loop and
    // the setup write to the same ints the script reads.
    script_addr_t block = script_memory().allocate_zeroed(bytes);
    int32_t* values = static_cast<int32_t*>(script_translate(block, bytes));
    if (!values) {
        state.SkipWithError("no script memory");
        return;
    }
    // Values run from -700 to 2,369. A full pass over the 1,024 values sums to 854,528.
    for (int i = 0; i < 1024; i++)
        values[i] = i * 3 - 700;
    Block loop;
    build_array_loop(loop);
    double vm_seconds = 0;
    // 976 full passes plus the first 576 values give 834,112,928. That is under 2^31, so the
    // 32-bit truncation at 843 leaves it unchanged.
    int64_t expected = native_array_loop(values, loop_turns - 1);
    for (auto _ : state) {
        globals()[0].lval = 0;
        globals()[1].lval = loop_turns - 1;
        globals()[2].lval = 0;
        // The pointer is rebuilt each run from the block's start and its end 4,096 bytes on, which
        // is the area the checked load tests against.
        globals()[3].p = ptr_t{block, block, block + bytes};
        double start = ThreadCpuSeconds();
        run(loop.code);
        vm_seconds += seconds_since(start);
        if (globals()[2].lval != int32_t(uint32_t(uint64_t(expected))))
            state.SkipWithError("wrong array sum");
    }
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++)
        benchmark::DoNotOptimize(native_array_loop(values, loop_turns - 1));
    double native_seconds = seconds_since(start);
    double instructions = 23.0 * loop_turns * double(state.iterations());
    state.counters["instr_per_s"] = benchmark::Counter(instructions / vm_seconds);
    state.counters["x_native"] = benchmark::Counter(vm_seconds / native_seconds);
    // The block is freed only after the native timing, which still reads values from it.
    script_memory().free(block);
}
BENCHMARK(BM_CheckedArrayLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
