// Random instruction sequences on the virtual machine: whatever the opcodes
// and operands, the machine may only touch script memory (AddressSanitizer
// watches the rest). Operands are drawn raw or steered towards values that
// reach deeper: small indices, addresses inside the cell areas, live handles.
// A watchdog thread ends runs that loop.
//
// Straight-line programs as the compiler emits them (no jumps, calls,
// returns, stores through pointers, block copies, aggregate areas,
// local-area changes or fused forms, and bumps of 1, so that everything they
// touch is in the two cell areas and nothing depends on where the
// optimiser's fused forms sit) are also run a second time optimised, from
// the same cells and fresh stacks: status, messages, result and the cells
// afterwards must be the same.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/code_block.h"
#include "interpreter/peephole.h"
#include "interpreter/script_env.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace {

script_env_t env = {};
code_t nested_code = {};
uint32_t handles[8] = {};
std::atomic<uint64_t> run_generation{0};
std::atomic<bool> running{false};

std::string captured_messages;
bool capturing = false;

void ignore_message(const char* text) {
    if (capturing && captured_messages.size() < 65536)
        captured_messages += text;
}
int in_game_mode() { return 1; }

// Reads its arguments the way library builtins do.
val_t summing_builtin() {
    val_t sum = {};
    val_t* arguments = getargs();
    for (int i = 0; i < getargcount(); i++)
        sum.uival += arguments[-(i + 1)].uival + arguments[-(i + 1)].aux;
    return sum;
}

// Runs script code from inside a builtin (nested runs).
val_t nesting_builtin() {
    code_t saved = env.code;
    env.code = nested_code;
    vm_execute(&env);
    env.code = saved;
    return vm_run_result();
}

void watchdog() {
    uint64_t seen = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        uint64_t generation = run_generation.load();
        if (running.load() && generation == seen)
            set_vm_stop_request(1);
        seen = generation;
    }
}

switch_table_t switch_table;
val_t switch_entries[5];
code_t function_code = {};

void set_up() {
    set_message_callback(ignore_message);
    // Random aggregate sizes would otherwise fill script memory: hold them
    // under the game-memory ceiling, as a running game does.
    set_tracked_game_mode_query(in_game_mode);
    set_tracked_error_reporter(script_error);
    tvkMaxGameMem = 64u << 20;
    init_script_env_storage(&env);
    env.code.source_name = "::script::";
    // A little function: return its first argument plus one.
    emit_instruction(&function_code, op_load_var_int, int_value(-1), 1);
    emit_instruction(&function_code, op_inc_int, int_value(1), 0);
    emit_instruction(&function_code, op_return, int_value(0), 0);
    function_code.source_name = "f.c";
    emit_instruction(&nested_code, op_bump, int_value(1), 0);
    emit_instruction(&nested_code, op_const_int, int_value(5), 0);
    emit_instruction(&nested_code, op_halt, int_value(0), 0);
    for (int i = 0; i < 5; i++)
        switch_entries[i] = int_value(i % 2 ? i : 2 - i);
    switch_table = {5, switch_entries};
    handles[0] = 0;
    handles[1] = register_builtin(summing_builtin);
    handles[2] = register_builtin(nesting_builtin);
    handles[3] = register_code_block(&function_code);
    global_cells_of(&env)[7].uival = handles[3];
    handles[4] = register_script_function("f", 7);
    handles[5] = register_script_function("undefined", 8);
    handles[6] = register_switch_table(&switch_table);
    handles[7] = 0x7FFFFFFF;
    std::thread(watchdog).detach();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    uint32_t take(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; i++) {
            value <<= 8;
            if (size) {
                value |= *data++;
                size--;
            }
        }
        return value;
    }
};

uint32_t steered_word(uint32_t raw, uint32_t mode) {
    switch (mode & 3) {
    case 0:
        return raw;
    case 1:
        return uint32_t(int32_t(raw % 64) - 32);  // small signed
    case 2:
        return (mode & 4 ? env.locals : env.cells) + raw % 8192;  // inside a cell area
    default:
        return handles[raw % 8];
    }
}

unsigned opcode_from(uint32_t selector) {
    if (selector < 64000)
        return first_opcode + selector % opcode_count;
    static const unsigned odd[] = {0, 399, 417, last_opcode + 1, 1023, 1024, 0xFFFFFFFFu};
    return odd[selector % 7];
}

// Whether the program's effects lie in the cell areas and the stack alone
// and it runs straight through.
bool ends_with(const char* text, const char* suffix) {
    size_t length = strlen(text), suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

// A constant is used by an operation of its own type, as in compiled code:
// the fused forms read every value word of the constant's operand, a plain
// integer constant sets one.
bool constant_fits_next(const char* constant, const char* next) {
    static const char* const types[] = {"_int", "_uint", "_long", "_ulong", "_longlong", "_double", "_pointer"};
    const char* own = nullptr;
    for (const char* type : types)
        if (ends_with(constant, type))
            own = type;
    if (!own || !next)
        return true;
    for (const char* type : types)
        if (ends_with(next, type))
            return type == own;
    return true;
}

bool is_straight_line(const code_t& code) {
    static const char* const excluded[] = {"jump", "call", "return", "store_at", "copy_", "aggregate",
                                           "locals", "push_arg", "halt"};
    for (uint32_t i = 0; i < code.count; i++) {
        const instr_t& instruction = code.instructions[i];
        const char* name = opcode_name(instruction.opcode);
        if (!name)
            return false;
        // Fused forms skip the instructions after them, which the optimiser
        // may fuse in turn; and it fuses "bump, constant, operation" for the
        // bump of 1 the compiler emits there, so other amounts are left out.
        if (instruction.opcode >= op_load_var_unsafe_pointer_bump)
            return false;
        if (instruction.opcode == op_bump && instruction.operand.ival != 1)
            return false;
        // The cell a bump uncovers is written before it is read, as in
        // compiled code: fused forms never store their constant there, so
        // what an earlier constant left in it differs.
        if (strncmp(name, "const_", 6) == 0 && i + 1 < code.count &&
            !constant_fits_next(name, opcode_name(code.instructions[i + 1].opcode)))
            return false;
        if (instruction.opcode == op_bump) {
            const char* next = i + 1 < code.count ? opcode_name(code.instructions[i + 1].opcode) : nullptr;
            if (!next || !(strncmp(next, "const_", 6) == 0 || strncmp(next, "load_var_", 9) == 0 ||
                           strcmp(next, "address_var") == 0))
                return false;
        }
        // The last instruction may halt; any earlier halt is fine too, but
        // keep the rule simple.
        if (i + 1 == code.count && strcmp(name, "halt") == 0)
            continue;
        for (const char* word : excluded)
            if (strstr(name, word))
                return false;
        if (strncmp(name, "unused", 6) == 0)
            return false;
    }
    return true;
}

struct run_outcome_t {
    vm_status_t status;
    std::string messages;
    val_t result;
    std::vector<val_t> globals;
    std::vector<val_t> locals;
    uint32_t local_top;
};

run_outcome_t run_from(const code_t& program, const std::vector<val_t>& globals, const std::vector<val_t>& locals,
                       uint32_t local_top) {
    memcpy(global_cells_of(&env), globals.data(), globals.size() * sizeof(val_t));
    memcpy(local_cells_of(&env), locals.data(), locals.size() * sizeof(val_t));
    env.local_top = local_top;
    release_vm_stacks();  // fresh, zeroed stacks: no cell left over from an earlier run
    env.code = program;
    captured_messages.clear();
    capturing = true;
    set_vm_stop_request(0);
    clear_script_recovering();
    run_generation++;
    running = true;
    run_outcome_t outcome;
    outcome.status = vm_execute(&env);
    running = false;
    capturing = false;
    outcome.messages = captured_messages;
    outcome.result = vm_run_result();
    outcome.globals.assign(global_cells_of(&env), global_cells_of(&env) + env.cell_capacity);
    outcome.locals.assign(local_cells_of(&env), local_cells_of(&env) + env.local_capacity);
    outcome.local_top = env.local_top;
    return outcome;
}

// A malformed stack is reported with the opcode about to run, which the
// optimiser may have replaced by its fused form: the number is left out.
std::string without_opcode_numbers(const std::string& messages) {
    static const char prefix[] = "Compilation error (";
    std::string out;
    size_t at = 0;
    for (size_t found; (found = messages.find(prefix, at)) != std::string::npos;) {
        out.append(messages, at, found - at + sizeof prefix - 1);
        at = messages.find(')', found);
        if (at == std::string::npos)
            return out;
    }
    return out + messages.substr(at);
}

bool same_cells(const std::vector<val_t>& a, const std::vector<val_t>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(val_t)) == 0;
}

// What the two runs disagree on, for whoever reads the crash report.
void report_difference(const code_t& code, const code_t& optimised, const run_outcome_t& plain,
                       const run_outcome_t& fused) {
    for (uint32_t i = 0; i < optimised.count; i++)
        fprintf(stderr, "optimised %3u %u %s\n", i, optimised.instructions[i].opcode,
                opcode_name(optimised.instructions[i].opcode));
    for (uint32_t i = 0; i < code.count; i++)
        fprintf(stderr, "%3u %u %s %d ext %d aux %d\n", i, code.instructions[i].opcode,
                opcode_name(code.instructions[i].opcode),
                code.instructions[i].operand.ival, int(code.instructions[i].ext),
                int(code.instructions[i].operand.aux));
    fprintf(stderr, "local top %u / %u\n", plain.local_top, fused.local_top);
    fprintf(stderr, "status %d / %d\nmessages:\n%s\n---\n%s\n", int(plain.status), int(fused.status),
            plain.messages.c_str(), fused.messages.c_str());
    fprintf(stderr, "result %08x %08x %08x aux %08x / %08x %08x %08x aux %08x\n", plain.result.p.p,
            plain.result.p.sp, plain.result.p.ep, plain.result.aux, fused.result.p.p, fused.result.p.sp,
            fused.result.p.ep, fused.result.aux);
    for (size_t i = 0; i < plain.globals.size() && i < fused.globals.size(); i++)
        if (memcmp(&plain.globals[i], &fused.globals[i], sizeof(val_t)) != 0)
            fprintf(stderr, "global cell %zu differs\n", i);
    for (size_t i = 0; i < plain.locals.size() && i < fused.locals.size(); i++)
        if (memcmp(&plain.locals[i], &fused.locals[i], sizeof(val_t)) != 0)
            fprintf(stderr, "local cell %zu differs\n", i);
}

void compare_with_optimised(const code_t& code) {
    const std::vector<val_t> globals(global_cells_of(&env), global_cells_of(&env) + env.cell_capacity);
    const std::vector<val_t> locals(local_cells_of(&env), local_cells_of(&env) + env.local_capacity);
    const uint32_t local_top = env.local_top;
    code_t optimised = {};
    optimised.source_name = code.source_name;
    if (!append_code(&optimised, &code))
        return;
    optimise_code(&optimised);
    const run_outcome_t plain = run_from(code, globals, locals, local_top);
    const bool plain_stopped = vm_stop_requested();
    const run_outcome_t fused = run_from(optimised, globals, locals, local_top);
    const bool fused_stopped = vm_stop_requested();
    env.code = {};
    env.code.source_name = "::script::";
    if (plain_stopped || fused_stopped) {
        free_code_block(&optimised);
        return;  // the watchdog cut a slow run short
    }
    if (plain.status != fused.status ||
        without_opcode_numbers(plain.messages) != without_opcode_numbers(fused.messages) ||
        memcmp(&plain.result, &fused.result, sizeof(val_t)) != 0 || plain.local_top != fused.local_top ||
        !same_cells(plain.globals, fused.globals) || !same_cells(plain.locals, fused.locals)) {
        report_difference(code, optimised, plain, fused);
        __builtin_trap();
    }
    free_code_block(&optimised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    Reader input = {data, size};
    uint32_t flags = input.take(1);
    uint32_t mark = next_item_number();
    code_t code = {};
    code.source_name = "::fuzz::";
    while (input.size > 0 && code.count < 512) {
        unsigned opcode = opcode_from(input.take(2));
        uint32_t mode = input.take(1);
        val_t operand = {};
        operand.p.p = steered_word(input.take(4), mode);
        operand.p.sp = operand.p.p - (mode >> 4);
        operand.p.ep = mode & 8 ? unsafe_pointer_end : operand.p.p + input.take(1);
        int ext = int(input.take(1)) % 16 - 2;
        if (!emit_instruction(&code, opcode, operand, ext))
            break;
        code.instructions[code.count - 1].operand.aux = uint32_t(int32_t(input.take(1) % 16) - 4);
    }
    if ((flags & 4) && is_straight_line(code)) {
        compare_with_optimised(code);
        free_code_block(&code);
        free_items_between(mark, next_item_number());
        return 0;
    }
    if (flags & 1)
        optimise_code(&code);

    env.local_top = flags & 2 ? 10 : 0;
    env.code = code;
    set_vm_stop_request(0);
    clear_script_recovering();
    run_generation++;
    running = true;
    vm_execute(&env);
    running = false;
    env.code = {};
    env.code.source_name = "::script::";
    free_code_block(&code);
    // Script blocks the run allocated (aggregate areas) go with it.
    free_items_between(mark, next_item_number());
    return 0;
}
