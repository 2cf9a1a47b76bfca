// Compiles and runs script texts through the interpreter's driver, with the
// game builtins registered and declared the way the engine set-up declares
// them (and the two types their prototypes name), so that tests call the
// builtins from real compiled scripts. Symbols, macros and strings a test
// defines are taken back when the runner goes.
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
#include "script/GameBuiltins.h"

class ScriptTextRunner {
 public:
  ScriptTextRunner() {
    EXPECT_NE(create_script_environment(), nullptr);
    set_message_callback(Capture);
    clear_script_failed();
    clear_script_recovering();
    DeclareOnce();
    Messages().clear();
    symbols_ = symbol_mark();
    macros_ = save_preprocessor_marks();
    strings_ = strings_count();
  }
  ~ScriptTextRunner() {
    remove_symbols_from_mark(symbols_);
    reset_preprocessor_to_marks(macros_);
    strings_pop_to(strings_);
    clear_script_failed();
    clear_script_recovering();
    set_message_callback(nullptr);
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

  // The types and prototypes, once per process (they outlive every runner).
  static void DeclareOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* types[] = {
        "typedef struct stActorVars { double x; double y; double xprevious; double yprevious; "
        "double xscreen; double yscreen; double r; double g; double b; double transp; "
        "double pathxpos; double pathypos; double animpos; int animindex; int nframes; "
        "double angle; double xvelocity; double yvelocity; double directional_velocity; "
        "int width; int height; double textNumber; char text[256]; const char name[33]; "
        "const char clonename[42]; const long cloneindex; } Actor;",
        "typedef struct st_Time { int sec; int min; int hour; int mday; int mon; int year; "
        "int wday; int yday; unsigned long sec_utc; } stTime;",
    };
    for (const char* type : types) EXPECT_EQ(0, run_script_text(type)) << Messages();
    for (auto table : {MathCanvasBuiltinTable, GameBuiltinTable, ActorBuiltinTable}) {
      int count = 0;
      const script_lib_entry_t* entries = table(&count);
      for (int i = 0; i < count; ++i) {
        script_add_builtinfunc(entries[i].name, entries[i].function);
        EXPECT_EQ(0, run_script_text(entries[i].prototype)) << entries[i].prototype << Messages();
      }
    }
  }

  uint32_t symbols_ = 0;
  int macros_ = 0;
  uint32_t strings_ = 0;
};

#endif
