// Test support for the scripts' C library: calls a registered builtin through
// the virtual machine's builtin-call path, with argument cells set up the way
// compiled code pushes them (last argument first), and makes script-memory
// areas to pass as pointers.
#ifndef TVK_TESTS_INTERPRETER_SCRIPTLIBTESTSUPPORT_H
#define TVK_TESTS_INTERPRETER_SCRIPTLIBTESTSUPPORT_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "VmTestSupport.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"

using namespace interp;

inline val_t arg_int(int32_t value) { return int_value(value); }
inline val_t arg_double(double value) { return double_value(value); }
inline val_t arg_pointer(const ptr_t& pointer) { return pointer_value(pointer.p, pointer.sp, pointer.ep); }

class ScriptLibFixture : public VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            register_script_library();
            registered = true;
        }
    }
    void TearDown() override {
        for (script_addr_t address : blocks_)
            script_memory().free(address);
        blocks_.clear();
        VmFixture::TearDown();
    }

    // Calls the builtin registered under `name` with the argument cells and
    // answers its result cell.
    val_t call(const char* name, std::initializer_list<val_t> arguments) {
        CodeBuilder code;
        build_call(code, name, arguments);
        return run_call(code);
    }
    // The code of a call, to run later with run_call.
    void build_call(CodeBuilder& code, const char* name, std::initializer_list<val_t> arguments) {
        uint32_t handle = find_script_builtin(name);
        EXPECT_NE(0u, handle) << name;
        std::vector<val_t> cells(arguments);
        code.push_int(int32_t(handle));
        for (size_t index = cells.size(); index-- > 0;)
            code.op(op_bump, 1).op(op_const_pointer, cells[index]).op(op_push_arg, 0, 0).op(op_bump, -1);
        code.push_int(int32_t(cells.size())).op(op_call_builtin, 0, 1).halt();
    }
    val_t run_call(CodeBuilder& code) {
        EXPECT_EQ(vm_finished, run(code)) << messages();
        return vm_run_result();
    }
    int32_t call_int(const char* name, std::initializer_list<val_t> arguments) {
        return call(name, arguments).ival;
    }
    double call_double(const char* name, std::initializer_list<val_t> arguments) {
        return call(name, arguments).dval;
    }

    // A zeroed block of script memory with an area of `size` bytes, freed
    // after the test.
    ptr_t area(uint32_t size) {
        script_addr_t address = script_memory().allocate_zeroed(size ? size : 1);
        EXPECT_NE(0u, address);
        blocks_.push_back(address);
        return ptr_t{address, address, address + size};
    }
    // An area holding the text and its terminator (or `size` bytes when given).
    ptr_t text_area(const std::string& text, uint32_t size = 0) {
        uint32_t bytes = size ? size : uint32_t(text.size() + 1);
        ptr_t pointer = area(bytes);
        memcpy(native(pointer), text.c_str(), std::min<size_t>(text.size() + 1, bytes));
        return pointer;
    }
    // The same address without an area (start and end 0).
    static ptr_t without_area(const ptr_t& pointer) { return ptr_t{pointer.p, 0, 0}; }
    static ptr_t unsafe(const ptr_t& pointer) { return ptr_t{pointer.p, 0, unsafe_pointer_end}; }

    unsigned char* native(const ptr_t& pointer) {
        return static_cast<unsigned char*>(script_translate(pointer.p, 1));
    }
    std::string text_at(const ptr_t& pointer) {
        return std::string(reinterpret_cast<const char*>(native(pointer)));
    }

    std::vector<script_addr_t> blocks_;
};

#endif
