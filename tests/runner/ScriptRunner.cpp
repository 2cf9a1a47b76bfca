// The script runner's environment and program runs (see ScriptRunner.h).
#include "tests/runner/ScriptRunner.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/compiler_internal.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_library.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"

using namespace interp;

namespace {

// The script type FILE has the size of the desktop platform's FILE record.
const long script_file_record_size = 32;
// Where the runner's own texts live: the program's arguments, declared
// before the program so that the program's own line is the one that passes
// the limit of global variables, and the call of main.
const char* const arguments_source = "::runner-arguments::";
const char* const runner_source = "::runner::";

int put_standard_output(void*, char c) { return fputc(static_cast<unsigned char>(c), stdout) != EOF; }

format_sink_t output_sink = {put_standard_output, nullptr};
bool prepared = false;
bool prepare_ok = false;

// State of the program being run.
struct program_state_t {
    bool exited;
    int exit_status;
    bool finished;
    int main_result;
};
program_state_t program = {};
// Set by Interrupt (possibly in a signal handler): no stop request is
// cleared from then on.
volatile sig_atomic_t interrupt_requested = 0;

// Ends the stop request that exit made, unless an interrupt stands.
void clear_stop_request() { set_vm_stop_request(interrupt_requested ? 1 : 0); }

// After exit, nothing more is printed: the stop request ends the run only at
// its next jump, call or return, and a builtin call is none of those.
bool output_closed() { return program.exited; }

int put_text(const char* text, uint32_t length) {
    int written = 0;
    for (uint32_t i = 0; i < length && text[i]; ++i) {
        if (!output_sink.put(output_sink.state, text[i]))
            break;
        ++written;
    }
    return written;
}

val_t printf_builtin() {
    if (output_closed())
        return int_value(0);
    script_args_t args = script_args_t::current();
    script_text_t format = script_text(args.pointer_at(0));
    if (!format.text)
        return int_value(-1);
    return int_value(format_output(output_sink, format.text, format.length, args, 1));
}

val_t puts_builtin() {
    if (output_closed())
        return int_value(0);
    script_text_t text = script_text(script_args_t::current().pointer_at(0));
    if (!text.text)
        return int_value(-1);
    int written = put_text(text.text, text.length);
    if (uint32_t(written) < text.length || !output_sink.put(output_sink.state, '\n'))
        return int_value(-1);
    return int_value(written + 1);
}

val_t putchar_builtin() {
    if (output_closed())
        return int_value(-1);
    int32_t c = script_args_t::current().int_at(0);
    unsigned char byte = static_cast<unsigned char>(c);
    return int_value(output_sink.put(output_sink.state, char(byte)) ? byte : -1);
}

// Ends the program: the run stops at its next jump, call or return.
val_t exit_builtin() {
    program.exited = true;
    program.exit_status = script_args_t::current().int_at(0);
    set_vm_stop_request(1);
    return int_value(0);
}

// Called by the runner's own text with main's result when main returns.
val_t finish_builtin() {
    program.finished = true;
    program.main_result = script_args_t::current().int_at(0);
    return int_value(0);
}

struct host_builtin_t {
    const char* name;
    builtin_fn function;
    const char* prototype;
};
const host_builtin_t host_builtins[] = {
    {"printf", printf_builtin, "int printf(const char *fmt, ...);"},
    {"puts", puts_builtin, "int puts(const char *s);"},
    {"putchar", putchar_builtin, "int putchar(int c);"},
    {"exit", exit_builtin, "void exit(int status);"},
    {"tvk_runner_finish", finish_builtin, "void tvk_runner_finish(int result);"},
};

bool declare(const char* text) { return run_named_script_text(text, "::prelude::") == 0; }

bool declare_table(const script_lib_entry_t* (*table_of)(int*)) {
    int count = 0;
    const script_lib_entry_t* table = table_of(&count);
    bool ok = true;
    for (int i = 0; i < count; ++i)
        if (table[i].prototype)
            ok = declare(table[i].prototype) && ok;
    return ok;
}

// The declarations the engine set-up gives every script, in its order.
bool declare_library() {
    bool ok = true;
    define_macro_option("HUGE_VAL=1.0e38");
    ok = declare_table(math_builtin_table) && ok;
    ok = declare("typedef unsigned int size_t;") && ok;
    ok = declare_table(stdlib_builtin_table) && ok;
    const struct {
        const char* name;
        long value;
    } macros[] = {{"EOF", -1}, {"NULL", 0}, {"SEEK_END", 2}, {"SEEK_CUR", 1}, {"SEEK_SET", 0}};
    for (const auto& macro : macros) {
        char text[64];
        snprintf(text, sizeof text, "%s=%ld", macro.name, macro.value);
        define_macro_option(text);
    }
    ok = script_parseString("typedef struct { char dummy[%ld]; } FILE;", script_file_record_size) == 0 && ok;
    ok = declare_table(stdio_builtin_table) && ok;
    ok = declare_table(string_builtin_table) && ok;
    for (const host_builtin_t& builtin : host_builtins) {
        ok = script_add_builtinfunc(builtin.name, builtin.function) != 0 && ok;
        ok = declare(builtin.prototype) && ok;
    }
    return ok;
}

// A C string literal of any bytes (octal escapes keep it printable).
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
            strchr(" .,_-+/=:", *p)) {
            out += char(*p);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%03o", *p);
            out += escape;
        }
    }
    return out + "\"";
}

// The program's argc and argv as globals of the runner's text.
std::string arguments_text(int argc, const char* const* argv) {
    std::string text = "int tvk_runner_argc = " + std::to_string(argc) + ";\nchar *tvk_runner_argv[" +
                       std::to_string(argc + 1) + "] = {";
    for (int i = 0; i < argc; ++i)
        text += quoted(argv[i]) + ", ";
    return text + "0};\n";
}

// The call of main its declaration asks for: no arguments, argc, argc and
// argv, or those and a null environment; main's result goes to the runner.
bool call_text_for_main(std::string* text) {
    symbol_t* main_symbol = lookup_symbol(namespace_ordinary, "main");
    if (!main_symbol || !main_symbol->has_body || !main_symbol->type) {
        post_message("No function main to run\n");
        return false;
    }
    const func_info_t* info = function_info(main_symbol->type);
    int parameters = info ? info->param_count : 0;
    const char* const argument_lists[] = {"", "tvk_runner_argc", "tvk_runner_argc, tvk_runner_argv",
                                          "tvk_runner_argc, tvk_runner_argv, 0"};
    if (parameters > 3) {
        post_message("main takes %d parameters; at most 3 are passed\n", parameters);
        return false;
    }
    std::string call = std::string("main(") + argument_lists[parameters] + ")";
    bool returns_void = main_symbol->type->next && type_code(main_symbol->type->next) == type_code_void;
    *text = returns_void ? call + ";\ntvk_runner_finish(0);\n" : "tvk_runner_finish(" + call + ");\n";
    return true;
}

// Calls main unless exit or an interrupt came first; false when the call
// could not be made (no main, or its text failed).
bool call_main() {
    if (program.exited || interrupt_requested)
        return true;
    std::string call;
    if (!call_text_for_main(&call))
        return false;
    if (run_named_script_text(call.c_str(), runner_source) != 0) {
        clear_stop_request();
        remove_source_name(runner_source);
        return false;
    }
    clear_stop_request();
    ScriptRunner::Forget(runner_source);
    return true;
}

}  // namespace

bool ScriptRunner::Prepare(const script_lib_entry_t* replacements, int count) {
    if (prepared)
        return prepare_ok;
    prepared = true;
    if (!create_script_environment())
        return false;
    // The memory manager's and the type model's errors fail the text, as in
    // the engine.
    set_tracked_error_reporter(script_error);
    register_script_library();
    if (replacements)
        script_add_builtin_table(replacements, count);
    prepare_ok = declare_library();
    return prepare_ok;
}

void ScriptRunner::SetOutput(const format_sink_t& sink) {
    output_sink = sink.put ? sink : format_sink_t{put_standard_output, nullptr};
}

int ScriptRunner::ExitStatus() { return program.exit_status; }

runner_outcome_t ScriptRunner::RunProgram(const char* text, const char* source_name, int argc,
                                          const char* const* argv) {
    runner_outcome_t outcome = {runner_compile_failed, false, false, false, false};
    program = {};
    clear_stop_request();
    std::string arguments = arguments_text(argc, argv);
    uint32_t strings_before_arguments = strings_count();
    if (run_named_script_text(arguments.c_str(), arguments_source) != 0) {
        clear_stop_request();
        remove_source_name(arguments_source);
        return outcome;
    }
    outcome.compiled = run_named_script_text(text, source_name) == 0;
    clear_stop_request();
    bool called = (outcome.compiled || interrupt_requested) && call_main();
    Forget(arguments_source);
    if (!called) {
        // A text that failed leaves the strings as they were: only the
        // arguments' own are above the mark (its own went with its
        // roll-back). One that compiled still holds its own.
        if (!outcome.compiled)
            strings_pop_to(strings_before_arguments);
        return outcome;
    }
    outcome.interrupted = interrupt_requested != 0;
    outcome.exited = program.exited;
    outcome.finished = program.finished || program.exited;
    if (outcome.interrupted)
        outcome.exit_code = runner_interrupted;
    else if (program.exited)
        outcome.exit_code = program.exit_status;
    else if (program.finished)
        outcome.exit_code = program.main_result;
    else
        outcome.exit_code = runner_run_failed;
    return outcome;
}

void ScriptRunner::Interrupt() {
    interrupt_requested = 1;
    set_vm_stop_request(1);
}

void ScriptRunner::Forget(const char* source_name) {
    remove_symbols_of_source(source_name);
    remove_macros_of_source(source_name);
    remove_source_name(source_name);
}
