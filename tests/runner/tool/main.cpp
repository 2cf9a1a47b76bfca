// tvk-script-runner FILE.c [args]: runs a C file in the script interpreter
// (top level, then main) and exits with main's result, the status given to
// exit, 2 when the file did not compile or 3 when a run-time error ended
// main early. Messages go to the standard error stream. The file may include
// the standard headers of the library the interpreter offers (<stdio.h>,
// <stdlib.h>, <string.h>, <math.h>). --help prints the usage line. An
// interrupt (SIGINT) stops the script, writes what it printed and exits with
// 130. A reader of its output or error stream that has gone loses what is
// written to it, and the program runs on. Every other signal whose default
// action ends a process ends it so, after the headers' folder is removed.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/script_messages.h"
#include "platform/ClosedPipeWrites.h"
#include "platform/OversizeFileWrites.h"
#include "tests/runner/ScriptRunner.h"
#include "tests/runner/StandardHeaders.h"

using namespace interp;

namespace {

void write_message(const char* text) {
    fflush(stdout);  // keep the program's output and its messages in order
    fputs(text, stderr);
}

// The whole file; false with the reason when it cannot be read. A folder
// opens, and only its reading fails; a named pipe is read once a writer
// opens it, to its end.
bool read_file(const char* path, std::string* text, std::string* reason) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        *reason = strerror(errno);
        return false;
    }
    // Sized from a plain file, so that a large text is held once rather
    // than in a buffer that doubled past it (the size of anything else, a
    // folder among them, means nothing).
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        text->reserve(size_t(status.st_size));
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    bool ok = !ferror(file);
    if (!ok)
        *reason = strerror(errno);
    fclose(file);
    return ok;
}

volatile sig_atomic_t interrupted = 0;

// The script stops at its next jump, call or return; what it printed is
// still in the output buffer, which the normal end writes.
void stop_on_interrupt(int) {
    interrupted = 1;
    ScriptRunner::Interrupt();
}

void catch_interrupts() {
    struct sigaction action = {};
    action.sa_handler = stop_on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void print_usage(FILE* to, const char* program) {
    fprintf(to, "usage: %s FILE.c [ARGUMENT...]   (--help: this line)\n", program);
}

}  // namespace

int main(int argc, char** argv) {
    ClosedPipeWrites::FailInsteadOfEnding();
    OversizeFileWrites::FailInsteadOfEnding();
    if (argc < 2) {
        print_usage(stderr, argv[0]);
        return runner_compile_failed;
    }
    std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        print_usage(stdout, argv[0]);
        return 0;
    }
    // The program's own arguments follow the file; before it, no option
    // but --help is known.
    if (first.size() > 1 && first[0] == '-') {
        fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[1]);
        print_usage(stderr, argv[0]);
        return runner_compile_failed;
    }
    std::string text, reason;
    if (!read_file(argv[1], &text, &reason)) {
        fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], reason.c_str());
        return runner_compile_failed;
    }
    set_message_callback(write_message);
    if (!ScriptRunner::Prepare()) {
        fprintf(stderr, "%s: the interpreter could not be set up\n", argv[0]);
        return runner_compile_failed;
    }
    // Before the headers are written: an interrupt from then on ends the
    // runner by its normal end, which removes them.
    catch_interrupts();
    StandardHeaders headers;
    if (!headers.Install()) {
        fprintf(stderr, "%s: the standard headers could not be set up\n", argv[0]);
        return runner_compile_failed;
    }
    runner_outcome_t outcome = ScriptRunner::RunProgram(text.c_str(), argv[1], argc - 1, argv + 1);
    fflush(stdout);
    if (interrupted)
        return runner_interrupted;
    return outcome.exit_code & 0xFF;
}
