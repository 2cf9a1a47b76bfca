// Test support for the emitter, the optimiser and the virtual machine: a code
// builder over emit_instruction (the compiler does not exist yet, so tests
// assemble by hand) and a fixture that owns an environment and collects the
// interpreter's messages.
#ifndef TVK_TESTS_INTERPRETER_VMTESTSUPPORT_H
#define TVK_TESTS_INTERPRETER_VMTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interpreter/code_block.h"
#include "interpreter/peephole.h"
#include "interpreter/script_env.h"
#include "interpreter/script_messages.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

// Assembles a code block instruction by instruction.
class CodeBuilder {
public:
    CodeBuilder() = default;
    CodeBuilder(const CodeBuilder&) = delete;
    CodeBuilder& operator=(const CodeBuilder&) = delete;
    ~CodeBuilder() { free_code_block(&code_); }

    CodeBuilder& op(unsigned opcode, val_t operand = val_t{}, int ext = 0) {
        EXPECT_TRUE(emit_instruction(&code_, opcode, operand, ext));
        return *this;
    }
    CodeBuilder& op(unsigned opcode, int32_t operand, int ext = 0) {
        return op(opcode, int_value(operand), ext);
    }
    // Pushes a constant the way the compiler does: bump 1, then const.
    CodeBuilder& push_int(int32_t value, unsigned const_opcode = op_const_int) {
        return op(op_bump, 1).op(const_opcode, int_value(value));
    }
    CodeBuilder& push_double(double value) {
        return op(op_bump, 1).op(op_const_double, double_value(value));
    }
    CodeBuilder& push_pointer(uint32_t address, uint32_t start, uint32_t end) {
        return op(op_bump, 1).op(op_const_pointer, pointer_value(address, start, end));
    }
    // Pushes a checked pointer to a global cell covering `size` bytes.
    CodeBuilder& push_global_address(int32_t cell, uint32_t size) {
        val_t operand = int_value(cell);
        operand.p.ep = size;
        return op(op_bump, 1).op(op_address_var, operand, 0);
    }
    CodeBuilder& halt() { return op(op_halt, 0); }

    uint32_t position() const { return code_.count; }
    code_t& code() { return code_; }
    instr_t& at(uint32_t index) { return code_.instructions[index]; }

    // A second block with the same instructions (aux words included).
    void copy_into(CodeBuilder& other) const {
        free_code_block(&other.code_);
        EXPECT_TRUE(append_code(&other.code_, &code_));
    }

private:
    code_t code_ = {};
};

// Owns an environment with fresh cell areas and captures every message.
class VmFixture : public ::testing::Test {
protected:
    void SetUp() override {
        messages().clear();
        set_message_callback(capture);
        clear_script_recovering();
        clear_script_failed();
        set_vm_hooks(vm_hooks_t{});
        set_vm_stop_request(0);
        // Hand-built code carries line 0, whatever the lexer read last.
        set_emit_line(0);
        ASSERT_TRUE(init_script_env_storage(&env));
        env.code.source_name = "::script::";
    }
    void TearDown() override {
        set_message_callback(nullptr);
        set_vm_hooks(vm_hooks_t{});
        set_vm_stop_request(0);
        release_script_env_storage(&env);
        release_vm_stacks();
    }

    vm_status_t run(CodeBuilder& builder) {
        code_t saved = env.code;
        env.code = builder.code();
        env.code.source_name = "::script::";
        vm_status_t status = vm_execute(&env);
        env.code = saved;
        return status;
    }
    // The level stack and the handle table are tracked blocks of their own:
    // a first run makes them, so that counts taken afterwards see only what
    // the code under test allocates.
    void warm_up() {
        CodeBuilder nothing;
        nothing.push_int(0).halt();
        EXPECT_EQ(vm_finished, run(nothing));
    }
        // Runs and answers the result's integer (expects a normal end).
    int32_t run_int(CodeBuilder& builder) {
        EXPECT_EQ(vm_finished, run(builder)) << messages();
        return vm_run_result().ival;
    }
    double run_double(CodeBuilder& builder) {
        EXPECT_EQ(vm_finished, run(builder)) << messages();
        return vm_run_result().dval;
    }

    val_t* global(uint32_t index) { return global_cells_of(&env) + index; }
    uint32_t global_address(uint32_t index) { return env.cells + index * uint32_t(sizeof(val_t)); }

    static std::string& messages() {
        static std::string text;
        return text;
    }
    static void capture(const char* text) { messages() += text; }

    script_env_t env = {};
};

#endif
