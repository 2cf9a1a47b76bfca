// The scripts' C library against the host's C library in the same run:
// formatted output and input (the library's own engines against snprintf and
// sscanf) and string builtins called through the virtual machine (checked
// access and the builtin call against a plain call of the C function).
// Each benchmark reports its time relative to the native work ("x_native").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/code_block.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_env.h"
#include "interpreter/script_format.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_scan.h"
#include "interpreter/vm.h"
#include "interpreter/vm_opcodes.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

// Shared by every benchmark in the file: set_up_once fills its storage, and BM_StrcpyBuiltin puts
// a code block into env.code before each vm_execute run.
script_env_t env = {};

// Each benchmark calls this first; the static flag makes the storage set-up and the library
// registration run only once per process, storage first.
void set_up_once() {
    static bool ready = false;
    if (ready)
        return;
    init_script_env_storage(&env);
    register_script_library();
    ready = true;
}

struct text_sink_t {
    char text[256];
    size_t length;
};

int text_put(void* state, char c) {
    text_sink_t* sink = static_cast<text_sink_t*>(state);
    // Refuses a character once 255 are held, which keeps one byte of the 256 free, and returns 0
    // so the formatter sees the sink as full.
    if (sink->length + 1 >= sizeof sink->text)
        return 0;
    sink->text[sink->length++] = c;
    return 1;
}

// Copies the text with its terminator into a zeroed script block of `size` bytes, so strlen(text)
// + 1 must not exceed `size` ("word" takes 5 of 16 bytes). The pointer spans the block, its end
// one past the last byte.
ptr_t script_text_block(const char* text, uint32_t size) {
    script_addr_t address = script_memory().allocate_zeroed(size);
    memcpy(script_translate(address, size), text, strlen(text) + 1);
    return ptr_t{address, address, address + size};
}

void BM_FormatOutput(benchmark::State& state) {
    set_up_once();
    // Static, so the block is allocated once even though the benchmark function runs several
    // times.
    static ptr_t word = script_text_block("word", 16);
    const char format[] = "%5.1f|%-4d|%03d|%s|%x";
    // The cells are in the reverse order of the conversions (the snprintf call below lists the
    // same values in format order), and args is built from the address one past the last cell with
    // the count of five.
    std::vector<val_t> cells = {int_value(255), pointer_value(word.p, word.sp, word.ep), int_value(5),
                                int_value(7), double_value(3.14159)};
    script_args_t args = {cells.data() + cells.size(), int(cells.size())};
    double ours = 0;
    for (auto _ : state) {
        double start = ThreadCpuSeconds();
        // A fresh sink each pass, so every pass writes from the start: the format gives "  3.1|7
        // |005|word|ff", 22 characters, well inside the 255 the sink takes.
        text_sink_t sink_state = {{0}, 0};
        format_sink_t sink = {text_put, &sink_state};
        benchmark::DoNotOptimize(format_output(sink, format, sizeof format - 1, args, 0));
        ours += ThreadCpuSeconds() - start;
    }
    // The native pass runs after the timed loop with the same iteration count, so both sides do
    // the same number of formats.
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++) {
        char text[256];
        benchmark::DoNotOptimize(snprintf(text, sizeof text, format, 3.14159, 7, 5, "word", 255));
    }
    state.counters["x_native"] = benchmark::Counter(ours / (ThreadCpuSeconds() - start));
}
BENCHMARK(BM_FormatOutput);

struct text_source_t {
    const char* text;
    size_t position;
};

int text_get(void* state) {
    text_source_t* source = static_cast<text_source_t*>(state);
    // Gives -1 at the terminator and otherwise the byte as an unsigned value; text_unget steps the
    // position back by one and ignores the character it is passed.
    char c = source->text[source->position];
    if (!c)
        return -1;
    source->position++;
    return static_cast<unsigned char>(c);
}

void text_unget(void* state, int) {
    static_cast<text_source_t*>(state)->position--;
}

void BM_ScanInput(benchmark::State& state) {
    set_up_once();
    // Four bytes for the %d result, 32 for the word ("somewhere" needs 10) and 8 for the %lf
    // double.
    static ptr_t number = script_text_block("", 4);
    static ptr_t word = script_text_block("", 32);
    static ptr_t real = script_text_block("", 8);
    const char format[] = "%d %s %lf";
    const char input[] = "12345 somewhere 2.75";
    std::vector<val_t> cells = {pointer_value(real.p, real.sp, real.ep), pointer_value(word.p, word.sp, word.ep),
                                pointer_value(number.p, number.sp, number.ep)};
    script_args_t args = {cells.data() + cells.size(), int(cells.size())};
    double ours = 0;
    for (auto _ : state) {
        double start = ThreadCpuSeconds();
        text_source_t source_state = {input, 0};
        scan_source_t source = {text_get, text_unget, &source_state};
        benchmark::DoNotOptimize(scan_input(source, format, sizeof format - 1, args, 0));
        ours += ThreadCpuSeconds() - start;
    }
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++) {
        int n;
        char w[32];
        double d;
        benchmark::DoNotOptimize(sscanf(input, format, &n, w, &d));
    }
    state.counters["x_native"] = benchmark::Counter(ours / (ThreadCpuSeconds() - start));
}
BENCHMARK(BM_ScanInput);

const int calls_per_block = 100;

// A block of `calls_per_block` calls of the builtin with two pointer
// arguments, as compiled code makes them.
code_t string_calls(const char* name, const ptr_t& first, const ptr_t& second) {
    // Each call pushes the builtin's handle, then the two pointer arguments, second before first,
    // then the argument count 2 before op_call_builtin; op_halt ends the block of 100 calls.
    code_t code = {};
    code.source_name = "bench";
    uint32_t handle = find_script_builtin(name);
    for (int call = 0; call < calls_per_block; call++) {
        emit_instruction(&code, op_bump, int_value(1), 0);
        emit_instruction(&code, op_const_int, int_value(int32_t(handle)), 0);
        for (const ptr_t* argument : {&second, &first}) {
            emit_instruction(&code, op_bump, int_value(1), 0);
            emit_instruction(&code, op_const_pointer, pointer_value(argument->p, argument->sp, argument->ep), 0);
            emit_instruction(&code, op_push_arg, int_value(0), 0);
            emit_instruction(&code, op_bump, int_value(-1), 0);
        }
        emit_instruction(&code, op_bump, int_value(1), 0);
        emit_instruction(&code, op_const_int, int_value(2), 0);
        emit_instruction(&code, op_call_builtin, int_value(0), 0);
        emit_instruction(&code, op_bump, int_value(-1), 0);
    }
    emit_instruction(&code, op_halt, int_value(0), 0);
    return code;
}

// Kept out of line so each native strcpy stays a real call, like the builtin call it is measured
// against.
__attribute__((noinline)) char* native_strcpy(char* destination, const char* source) {
    return strcpy(destination, source);
}

void BM_StrcpyBuiltin(benchmark::State& state) {
    set_up_once();
    static ptr_t destination = script_text_block("", 256);
    static ptr_t source = script_text_block("a text of some forty characters, or so.", 64);
    code_t code = string_calls("strcpy", destination, source);
    double ours = 0;
    for (auto _ : state) {
        double start = ThreadCpuSeconds();
        // Each pass runs the whole block, so one iteration is 100 builtin calls.
        env.code = code;
        vm_execute(&env);
        ours += ThreadCpuSeconds() - start;
    }
    char native_destination[256];
    const char* native_source = "a text of some forty characters, or so.";
    double start = ThreadCpuSeconds();
    for (int64_t i = 0; i < state.iterations(); i++)
        for (int call = 0; call < calls_per_block; call++)
            benchmark::DoNotOptimize(native_strcpy(native_destination, native_source));
    double native = ThreadCpuSeconds() - start;
    // Divides by iterations times 100, since each iteration made that many calls.
    state.counters["ns_per_call"] =
        benchmark::Counter(ours * 1e9 / (double(state.iterations()) * calls_per_block));
    state.counters["x_native"] = benchmark::Counter(ours / native);
    free_code_block(&code);
}
BENCHMARK(BM_StrcpyBuiltin);

}  // namespace

BENCHMARK_MAIN();
