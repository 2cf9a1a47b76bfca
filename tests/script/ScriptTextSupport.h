// Compiles and runs script texts through the interpreter's driver after the
// engine set-up (prelude, types, the builtins registered and declared), so
// that tests call the builtins from real compiled scripts. Top-level
// statements run; symbols, macros and strings a test defines are taken back
// when the runner goes.
#ifndef TVK_TESTS_SCRIPT_SCRIPTTEXTSUPPORT_H
#define TVK_TESTS_SCRIPT_SCRIPTTEXTSUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "interpreter/preprocessor.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/vm.h"
#include "script/ScriptEngine.h"

using namespace interp;

class ScriptTextRunner {
 public:
  ScriptTextRunner() {
    EXPECT_NE(create_script_environment(), nullptr);
    DeclareOnce();
    savedCallback_ = message_callback();
    set_message_callback(Capture);
    clear_script_failed();
    clear_script_recovering();
    savedTopLevel_ = ScriptTopLevelRuns();
    SetScriptTopLevelRuns(true);
    Messages().clear();
    symbols_ = symbol_mark();
    macros_ = save_preprocessor_marks();
    strings_ = strings_count();
  }
  ~ScriptTextRunner() {
    remove_symbols_from_mark(symbols_);
    reset_preprocessor_to_marks(macros_);
    strings_pop_to(strings_);
    SetScriptTopLevelRuns(savedTopLevel_);
    clear_script_failed();
    clear_script_recovering();
    set_message_callback(savedCallback_);
  }
  ScriptTextRunner(const ScriptTextRunner&) = delete;
  ScriptTextRunner& operator=(const ScriptTextRunner&) = delete;

  // Runs a text; its last top-level expression's value.
  val_t Run(const std::string& text) {
    Messages().clear();
    int status = run_script_text(text.c_str());
    EXPECT_EQ(0, status) << text << "\n" << Messages();
    return vm_run_result();
  }
  double Double(const std::string& text) { return Run(text).dval; }
  int32_t Int(const std::string& text) { return Run(text).ival; }

  static std::string& Messages() {
    static std::string text;
    return text;
  }

 private:
  static void Capture(const char* text) { Messages() += text; }

  // The engine set-up declares the types and registers and declares the
  // builtins, once per process.
  static void DeclareOnce() { InitScriptEngine(); }

  uint32_t symbols_ = 0;
  int macros_ = 0;
  uint32_t strings_ = 0;
  bool savedTopLevel_ = false;
  message_callback_t savedCallback_ = nullptr;
};

#endif
