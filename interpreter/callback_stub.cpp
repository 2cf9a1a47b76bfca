// Callback stubs: built by the compiler for function arguments of builtins,
// run by builtins through the virtual machine.
#include "interpreter/callback_stub.h"

#include <unordered_map>

#include "interpreter/compiler_internal.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

namespace {

// Function handle -> stub code handle. Keyed by the function's handle rather
// than kept in its parameter record, because a later declaration of the
// function takes the handle over with a new record: the stub follows.
std::unordered_map<uint32_t, uint32_t>& stubs() {
    static std::unordered_map<uint32_t, uint32_t> table;
    return table;
}

// The constant instruction that sets a parameter's zero value.
unsigned zero_opcode_of(int code) {
    if (is_double_code(code))
        return op_const_double;
    if (code == type_code_pointer || code == type_code_array || is_aggregate_code(code))
        return op_const_pointer;
    if (code == type_code_uint || code == type_code_uchar || code == type_code_ushort)
        return op_const_uint;
    if (code == type_code_long || code == type_code_longlong)
        return op_const_long;
    if (code == type_code_ulong)
        return op_const_ulong;
    return op_const_int;
}

void free_stub_block(code_t* block) {
    free_code_block(block);
    tracked_free(__FILE__, __LINE__, block);
}

// The stub outlives the text being compiled (a failed text rolls back what
// it allocated; the stub belongs to the function): kept across roll-backs
// and freed with the function.
void keep_stub_block(const code_t* block) {
    set_block_mark(__FILE__, __LINE__, block, tracked_mark_keep);
    set_block_mark(__FILE__, __LINE__, block->instructions, tracked_mark_keep);
}

}  // namespace

uint32_t find_callback_stub(uint32_t function_handle) {
    auto found = stubs().find(function_handle);
    return found == stubs().end() ? 0 : found->second;
}

uint32_t build_callback_stub(uint32_t function_handle, const type_node_t* type) {
    if (!function_handle)
        return 0;
    if (uint32_t existing = find_callback_stub(function_handle))
        return existing;
    const func_info_t* info = function_info(type);
    const type_node_t* result = type_next(type);
    if (!info || (info->varargs && info->param_count > 0) || is_aggregate_code(code_of(result))) {
        // No default values to pass to `...`, nor a result area of the
        // caller's frame for a structure.
        script_error("\nError\n");
        return 0;
    }
    code_t* block = static_cast<code_t*>(tracked_calloc(__FILE__, __LINE__, 1, sizeof(code_t)));
    if (!block) {
        script_error("Out of memory");
        return 0;
    }
    // The stub is not the body of the function being compiled.
    int saved_capture = capture_function_code;
    capture_function_code = 0;
    bool emitted = emit_instruction(block, op_const_pointer, pointer_value(function_handle, 0, 0), 0) &&
                   emit_instruction(block, op_bump, int_value(1), 0);
    // Arguments are pushed last first, each as its parameter's zero.
    for (int i = info->param_count - 1; emitted && i >= 0; --i) {
        int code = code_of(info->params[i]);
        emitted = emit_instruction(block, zero_opcode_of(code), val_t{}, 0) &&
                  emit_instruction(block, op_push_arg, int_value(i), code);
    }
    bool builtin = find_handle(function_handle, handle_builtin) != nullptr;
    emitted = emitted && emit_instruction(block, op_const_int, int_value(info->param_count), 0) &&
              emit_instruction(block, builtin ? op_call_builtin : op_call, val_t{}, 1) &&
              emit_instruction(block, op_halt, val_t{}, 0);
    capture_function_code = saved_capture;
    uint32_t handle = emitted ? register_code_block(block) : 0;
    if (!handle) {
        free_stub_block(block);
        script_error("Out of memory");
        return 0;
    }
    block->source_name = "::stub::";
    keep_stub_block(block);
    stubs()[function_handle] = handle;
    return handle;
}

void release_callback_stub(uint32_t function_handle) {
    auto found = stubs().find(function_handle);
    if (found == stubs().end())
        return;
    code_t* block = code_of_handle(found->second);
    release_handle(found->second);
    stubs().erase(found);
    if (block)
        free_stub_block(block);
}

int callback_stub_count() { return int(stubs().size()); }

namespace {

int run_code(const code_t& code, val_t* result) {
    script_env_t* env = script_environment();
    if (!env)
        return 0;
    code_t saved = env->code;
    env->code = code;
    vm_status_t status = vm_execute(env);
    env->code = saved;
    if (result)
        *result = vm_run_result();
    return status == vm_finished;
}

// A builtin passed as a function gets no stub (nothing to keep with it): the
// call without arguments is assembled for the time of the run.
int run_builtin_callback(uint32_t builtin_handle, val_t* result) {
    code_t call = {};
    call.source_name = "::stub::";
    bool emitted = emit_instruction(&call, op_const_pointer, pointer_value(builtin_handle, 0, 0), 0) &&
                   emit_instruction(&call, op_bump, int_value(1), 0) &&
                   emit_instruction(&call, op_const_int, int_value(0), 0) &&
                   emit_instruction(&call, op_call_builtin, val_t{}, 1) &&
                   emit_instruction(&call, op_halt, val_t{}, 0);
    int done = emitted && run_code(call, result);
    free_code_block(&call);
    return done;
}

}  // namespace

int run_callback_stub(uint32_t stub_handle, val_t* result) {
    if (find_handle(stub_handle, handle_builtin))
        return run_builtin_callback(stub_handle, result);
    // Only a stub is run: a script can hand a builtin any handle, a
    // function body's included.
    bool known = false;
    for (const auto& entry : stubs())
        known = known || entry.second == stub_handle;
    const code_t* stub = known ? code_of_handle(stub_handle) : nullptr;
    return stub ? run_code(*stub, result) : 0;
}

}  // namespace interp
