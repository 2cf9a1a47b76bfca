// Runs C programs in the interpreter the way a C user runs them: the file's
// text is compiled (its top-level statements run as they compile), then its
// `main` is called with the program's arguments, and the outcome is main's
// result, the status given to `exit`, or a failure code.
//
// The environment is the interpreter's one environment with the scripts' C
// library (its prototypes, `size_t`, `FILE` and the stdio macros declared as
// the engine set-up declares them) and host builtins of the runner's own:
// printf, puts and putchar write through format_output to the output sink,
// exit ends the run, and tvk_runner_finish receives main's result from the
// runner's call of main. Test tooling shared by the command-line runner, its
// tests, the fuzz target of script texts and the benchmarks.
//
// Main thread only (the interpreter is).
#ifndef TVK_TESTS_RUNNER_SCRIPTRUNNER_H
#define TVK_TESTS_RUNNER_SCRIPTRUNNER_H

#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_format.h"

using namespace interp;

// Exit codes beyond what main or exit give.
const int runner_compile_failed = 2;  // the file (or the call of main) did not compile
const int runner_run_failed = 3;      // a run-time error ended main early
const int runner_interrupted = 130;   // stopped by an interrupt (as a shell reports SIGINT)

struct runner_outcome_t {
    int exit_code;   // what the process would exit with
    bool compiled;   // the file's text compiled (its top level ran)
    bool exited;     // exit was called
    bool finished;   // main returned (or exit was called)
    bool interrupted;  // Interrupt stopped the program
};

class ScriptRunner {
public:
    // Creates the environment and declares the library, once per process.
    // `replacements` (may be null) are host functions that take the place of
    // library builtins of the same names; they are registered before the
    // prototypes are declared, since a declared call keeps the builtin it
    // was declared for. False when the environment cannot be had or the
    // prelude is refused.
    static bool Prepare(const script_lib_entry_t* replacements = nullptr, int count = 0);

    // Where printf, puts and putchar write (standard output until set; a sink
    // with a null `put` restores it).
    static void SetOutput(const format_sink_t& sink);

    // Compiles the text under `source_name` (its top level runs), then calls
    // main with argc and argv (argv[0] included) when the text defines it and
    // exit was not called. Compile errors and run-time messages go to the
    // interpreter's message callback.
    static runner_outcome_t RunProgram(const char* text, const char* source_name, int argc,
                                       const char* const* argv);

    // Removes what a program defined (symbols, macros, source name), so that
    // another program can run in the same process.
    static void Forget(const char* source_name);

    // The status exit was called with during the last RunProgram (meaningful
    // when the outcome says exited).
    static int ExitStatus();

    // Stops the program being run through the interpreter's stop request, and
    // every later one before it starts. Safe in a signal handler.
    static void Interrupt();
};

#endif
