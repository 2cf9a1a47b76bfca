// Test support for the script compiler: compiles and runs texts through the
// driver, with an output builtin of the tests' own ("out", printf-like) whose
// text the tests compare.
#ifndef TVK_TESTS_INTERPRETER_COMPILERTESTSUPPORT_H
#define TVK_TESTS_INTERPRETER_COMPILERTESTSUPPORT_H

#include <string>

#include "FrontEndTestSupport.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_format.h"
#include "interpreter/vm.h"

using namespace interp;

inline std::string& script_output() {
    static std::string text;
    return text;
}

inline int put_output(void*, char c) {
    script_output() += c;
    return 1;
}

inline val_t out_builtin() {
    script_args_t args = script_args_t::current();
    script_text_t format = script_text(args.pointer_at(0));
    format_sink_t sink = {put_output, nullptr};
    return int_value(format_output(sink, format.text, format.length, args, 1));
}

class CompilerFixture : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        script_add_builtinfunc("out", out_builtin);
        script_output().clear();
    }

    struct outcome_t {
        int status;            // 0 compiled, -1 failed
        std::string output;    // what "out" printed
        std::string messages;  // errors, warnings and run-time reports
        val_t result;          // the run result (last top-level value)
    };

    static outcome_t run(const std::string& text) {
        messages().clear();
        script_output().clear();
        outcome_t outcome;
        outcome.status = run_script_text(text.c_str());
        outcome.output = script_output();
        outcome.messages = messages();
        outcome.result = vm_run_result();
        return outcome;
    }
};

#endif
