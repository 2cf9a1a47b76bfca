// Shared by the fuzz targets that compile and run whole script texts: the
// baseline a failed text must return to, the settling of the lists that come
// to exist on first use, and a watchdog that stops runs that loop forever.
#ifndef TVK_FUZZ_SCRIPTFUZZSUPPORT_H
#define TVK_FUZZ_SCRIPTFUZZSUPPORT_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "interpreter/code_block.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace fuzz {

// `blocks` leaves out the cells kept for the names of removed bindings (the
// list and a name copy each): a text that compiled may leave such cells by
// design, one per name, and `waiting` counts them.
struct script_baseline_t {
    uint32_t blocks;
    uint32_t symbols;
    int macros;
    int sources;
    uint32_t strings;
    int depth;
    int if_depth;
    uint32_t waiting;
    // What a text that compiled and was removed again must give back.
    bool same_but_waiting_names(const script_baseline_t& b) const {
        return blocks == b.blocks && symbols == b.symbols && macros == b.macros && sources == b.sources &&
               strings == b.strings && depth == b.depth && if_depth == b.if_depth;
    }
    // What a failed text must give back: everything.
    bool operator==(const script_baseline_t& b) const {
        return same_but_waiting_names(b) && waiting == b.waiting;
    }
};

inline uint32_t waiting_name_blocks(const script_env_t* env) {
    if (!env || !env->bound_cells)
        return 0;
    return 1 + env->bound_cell_count;
}

// Taken with no level stack held: a text that ran keeps its stack for the
// next run, a failed one gives it back.
inline script_baseline_t script_baseline() {
    release_vm_stacks();
    const script_env_t* env = symbol_environment();
    return {tracked_live_blocks() - waiting_name_blocks(env),
            symbol_count(),
            macro_count(),
            source_name_count(),
            strings_count(),
            input_depth(),
            if_depth(),
            env ? env->bound_cell_count : 0};
}

// Texts that make the lists created on first use (released cells, handles,
// the string table) exist before any baseline is taken.
inline void settle_script_lists() {
    run_named_script_text("int settle_cell; char *settle_text = \"s\";\n"
                          "int settle_f(int x) { switch (x) { case 1: return 2; } return x; }\n"
                          "settle_f(1);\n#error settle\n",
                          "settle.c");
    run_named_script_text("int settle_f(int x) { switch (x) { case 1: return 2; } return x; }\nsettle_f(1);",
                          "settle.c");
    // The include-path list keeps its array once it has one (a ":-I" command
    // of a failing text would otherwise look like a leak).
    run_named_script_text(":-I settle_path\n:-R settle_path\n", "settle.c");
    remove_symbols_of_source("settle.c");
    remove_macros_of_source("settle.c");
    remove_source_name("settle.c");
    clear_script_failed();
    clear_script_recovering();
}

// Asks the running script to stop when a text runs longer than its budget.
class run_watchdog_t {
public:
    run_watchdog_t() : thread_([this] { watch(); }) { thread_.detach(); }
    void arm(int milliseconds) {
        deadline_.store(now_ms() + milliseconds);
    }
    void disarm() {
        deadline_.store(0);
        set_vm_stop_request(0);
    }

private:
    static int64_t now_ms() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            int64_t deadline = deadline_.load();
            if (deadline && now_ms() > deadline)
                set_vm_stop_request(1);
        }
    }
    std::atomic<int64_t> deadline_{0};
    std::thread thread_;
};

// Runs one call of a builtin on fuzzed argument cells (pushed last to first,
// as compiled calls push them) in the environment's code slot, then gives
// the environment its own code back.
inline void call_builtin(script_env_t* env, uint32_t handle, const std::vector<val_t>& cells) {
    code_t code = {};
    code.source_name = "fuzz";
    emit_instruction(&code, op_bump, int_value(1), 0);
    emit_instruction(&code, op_const_int, int_value(int32_t(handle)), 0);
    for (size_t index = cells.size(); index-- > 0;) {
        emit_instruction(&code, op_bump, int_value(1), 0);
        emit_instruction(&code, op_const_pointer, cells[index], 0);
        emit_instruction(&code, op_push_arg, int_value(0), 0);
        emit_instruction(&code, op_bump, int_value(-1), 0);
    }
    emit_instruction(&code, op_bump, int_value(1), 0);
    emit_instruction(&code, op_const_int, int_value(int32_t(cells.size())), 0);
    emit_instruction(&code, op_call_builtin, int_value(0), 1);
    emit_instruction(&code, op_halt, int_value(0), 0);
    code_t saved = env->code;
    env->code = code;
    vm_execute(env);
    env->code = saved;
    free_code_block(&code);
}

}  // namespace fuzz

#endif
