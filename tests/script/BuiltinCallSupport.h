// Calls a game builtin the way compiled code does (argument cells pushed
// last first, then the builtin-call instruction), in an environment of its
// own, and makes script-memory texts and areas to pass as arguments.
#ifndef TVK_TESTS_SCRIPT_BUILTINCALLSUPPORT_H
#define TVK_TESTS_SCRIPT_BUILTINCALLSUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_env.h"
#include "interpreter/script_memory.h"
#include "interpreter/vm.h"
#include "script/GameBuiltins.h"
#include "tests/interpreter/VmTestSupport.h"

using namespace interp;

// Each helper wraps one argument as the value cell that compiled code pushes. ArgPointer keeps the
// pointer together with its start and end bounds, so a builtin can check any access against the
// area.
inline val_t ArgInt(int32_t value) { return int_value(value); }
inline val_t ArgDouble(double value) { return double_value(value); }
inline val_t ArgPointer(const ptr_t& pointer) {
  return pointer_value(pointer.p, pointer.sp, pointer.ep);
}
// The null pointer has zero for its start and end bounds as well, so it spans no bytes.
inline val_t ArgNull() { return pointer_value(0, 0, 0); }

class BuiltinCaller {
 public:
  // Script messages are sent to Capture while this caller lives, so a failing call can print them.
  // The callback that was set before is restored by the destructor. Messages is cleared at this
  // point because the string is shared by every caller in the process.
  BuiltinCaller() {
    RegisterGameBuiltinsOnce();
    savedCallback_ = message_callback();
    set_message_callback(Capture);
    Messages().clear();
    EXPECT_TRUE(init_script_env_storage(&env_));
    env_.code.source_name = "::script::";
  }
  ~BuiltinCaller() {
    // Every area that Area or Text handed out is freed here. Pointers to them must not be used
    // after the caller is gone.
    for (script_addr_t address : blocks_) script_memory().free(address);
    release_script_env_storage(&env_);
    release_vm_stacks();
    set_message_callback(savedCallback_);
  }
  BuiltinCaller(const BuiltinCaller&) = delete;
  BuiltinCaller& operator=(const BuiltinCaller&) = delete;

  // The static flag registers the three tables only once per process, even though each caller
  // calls this. The tables are added in the order maths and canvas, game, then actor.
  static void RegisterGameBuiltinsOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    for (auto table : {MathCanvasBuiltinTable, GameBuiltinTable, ActorBuiltinTable}) {
      int count = 0;
      const script_lib_entry_t* entries = table(&count);
      script_add_builtin_table(entries, count);
    }
  }

  val_t Call(const char* name, std::initializer_list<val_t> arguments) {
    return Call(name, std::vector<val_t>(arguments));
  }
  // The program first pushes the builtin's handle. It then pushes each argument cell from the last
  // one to the first, then the argument count, then the builtin call. For {a, b}, b is pushed
  // before a. An unknown name only fails the expectation, and the program still runs with handle
  // 0.
  val_t Call(const char* name, const std::vector<val_t>& cells) {
    uint32_t handle = find_script_builtin(name);
    EXPECT_NE(0u, handle) << name;
    CodeBuilder code;
    code.push_int(int32_t(handle));
    // The post-decrement condition runs index from size-1 down to 0. With no cells the loop body
    // never runs.
    for (size_t index = cells.size(); index-- > 0;)
      code.op(op_bump, 1).op(op_const_pointer, cells[index]).op(op_push_arg, 0, 0).op(op_bump, -1);
    code.push_int(int32_t(cells.size())).op(op_call_builtin, 0, 1).halt();
    // The environment's code is swapped out only for this one run and is put back afterwards. This
    // keeps the environment's own code and source name unchanged from one call to the next.
    code_t saved = env_.code;
    env_.code = code.code();
    env_.code.source_name = "::script::";
    vm_status_t status = vm_execute(&env_);
    env_.code = saved;
    EXPECT_EQ(vm_finished, status) << name << ": " << Messages();
    // The whole result cell is returned. The typed wrappers below each read the member that
    // matches what the builtin returns: ival, dval or p.
    return vm_run_result();
  }
  int32_t Int(const char* name, std::initializer_list<val_t> arguments) {
    return Call(name, arguments).ival;
  }
  int32_t Int(const char* name, const std::vector<val_t>& arguments) {
    return Call(name, arguments).ival;
  }
  double Double(const char* name, std::initializer_list<val_t> arguments) {
    return Call(name, arguments).dval;
  }
  ptr_t Pointer(const char* name, std::initializer_list<val_t> arguments) {
    return Call(name, arguments).p;
  }

  // A zeroed area of script memory, freed with the caller.
  ptr_t Area(uint32_t size) {
    // A zero size still allocates one byte, so that a nonzero address can be freed later. The end
    // bound still uses the size as requested, so Area(0) gives p == ep: an area of no bytes.
    script_addr_t address = script_memory().allocate_zeroed(size ? size : 1);
    EXPECT_NE(0u, address);
    blocks_.push_back(address);
    return ptr_t{address, address, address + size};
  }
  // A text and its terminator in script memory.
  val_t Text(const std::string& text) {
    // The area holds the terminator too. Text("") gives a one-byte area that holds only '\0', and
    // Text("hero") gives five bytes.
    ptr_t area = Area(uint32_t(text.size() + 1));
    memcpy(Native(area), text.c_str(), text.size() + 1);
    return ArgPointer(area);
  }
  static unsigned char* Native(const ptr_t& pointer, uint32_t length = 1) {
    // The script address is translated for length bytes starting at p. TextAt treats a null
    // translation as unreachable.
    return static_cast<unsigned char*>(script_translate(pointer.p, length));
  }
  // The text a result pointer points at, read only inside its area.
  static std::string TextAt(const ptr_t& pointer) {
    // Reading is limited to the bytes between p and ep. For the five-byte area "hero\0", strnlen
    // gives 4 and the result is "hero". An area with no '\0' inside gives "<unterminated>".
    if (pointer.p == 0 || pointer.ep <= pointer.p) return "<no text>";
    const char* bytes = reinterpret_cast<const char*>(Native(pointer, pointer.ep - pointer.p));
    if (!bytes) return "<unreachable>";
    size_t length = strnlen(bytes, pointer.ep - pointer.p);
    if (length == pointer.ep - pointer.p) return "<unterminated>";
    return std::string(bytes, length);
  }

  static std::string& Messages() {
    // One string is shared by all callers through this function-local static. Capture appends to
    // it, and each constructor clears it.
    static std::string text;
    return text;
  }

 private:
  static void Capture(const char* text) { Messages() += text; }

  // The environment is value-initialised before init_script_env_storage fills it in.
  script_env_t env_ = {};
  std::vector<script_addr_t> blocks_;
  message_callback_t savedCallback_ = nullptr;
};

#endif
