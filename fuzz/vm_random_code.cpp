// Random instruction sequences on the virtual machine: whatever the opcodes
// and operands, the machine may only touch script memory (AddressSanitizer
// watches the rest). Operands are drawn raw or steered towards values that
// reach deeper: small indices, addresses inside the cell areas, live handles.
// A watchdog thread ends runs that loop.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "interpreter/code_block.h"
#include "interpreter/peephole.h"
#include "interpreter/script_env.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace {

script_env_t env = {};
code_t nested_code = {};
uint32_t handles[8] = {};
std::atomic<uint64_t> run_generation{0};
std::atomic<bool> running{false};

void ignore_message(const char*) {}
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
    static const unsigned odd[] = {0, 399, 417, 918, 1023, 1024, 0xFFFFFFFFu};
    return odd[selector % 7];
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
