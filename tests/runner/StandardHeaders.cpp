#include "tests/runner/StandardHeaders.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interpreter/preprocessor.h"

using namespace interp;

namespace {

// The headers whose functions the scripts' C library offers.
const char* const kHeaders[] = {"stdio.h", "stdlib.h", "string.h", "math.h"};
constexpr int kHeaderCount = int(sizeof kHeaders / sizeof kHeaders[0]);

// The signals whose default action ends a process (signal(7): Term and
// Core), but SIGKILL, which nothing catches, SIGINT, which stops only the
// program (the normal end follows), and SIGPIPE and SIGXFSZ, which fail
// the write instead; the real-time signals end it too.
const int kEndingStandardSignals[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,    SIGFPE,
                                      SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                                      SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,   SIGSYS};

bool EndsTheRunner(int signal_number) {
    if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX)
        return true;
    for (int ending : kEndingStandardSignals)
        if (ending == signal_number)
            return true;
    return false;
}

// The faults an instruction raises: returning from their handler runs the
// instruction again, which raises the fault again under the action put back.
bool IsFault(int signal_number) {
    return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL;
}

std::string HeaderPath(const std::string& directory, const char* name) { return directory + "/" + name; }

// The paths a signal handler removes, written before the directory exists:
// the handler may not allocate.
constexpr size_t kPathRoom = 4096;
char gHeaderPaths[kHeaderCount][kPathRoom];
char gDirectoryPath[kPathRoom];
volatile sig_atomic_t gPathsReady = 0;
// Each signal's action before the runner caught it, put back by the handler.
struct sigaction gActionsBefore[NSIG];
// A stack for the handler, so that a main thread whose stack has overflowed
// still removes the directory before it ends.
constexpr size_t kHandlerStackSize = 64 * 1024;
alignas(16) char gHandlerStack[kHandlerStackSize];

bool KeepPaths(const std::string& directory) {
    if (HeaderPath(directory, "stdlib.h").size() >= kPathRoom)
        return false;
    for (int i = 0; i < kHeaderCount; ++i)
        std::strcpy(gHeaderPaths[i], HeaderPath(directory, kHeaders[i]).c_str());
    std::strcpy(gDirectoryPath, directory.c_str());
    return true;
}

// Safe in a signal handler (unlink and rmdir are).
void RemoveKeptPaths() {
    if (!gPathsReady)
        return;
    for (int i = 0; i < kHeaderCount; ++i)
        unlink(gHeaderPaths[i]);
    rmdir(gDirectoryPath);
}

// Removes what was written, then lets the signal end the runner as it would
// have: a fault by its instruction again, anything else sent once more, held
// until this handler returns.
void RemoveAndEnd(int signal_number, siginfo_t* info, void*) {
    RemoveKeptPaths();
    sigaction(signal_number, &gActionsBefore[signal_number], nullptr);
    bool raised_by_instruction = info && info->si_code > 0 && IsFault(signal_number);
    if (!raised_by_instruction)
        raise(signal_number);
}

void RemoveAtExit() { RemoveKeptPaths(); }

void UseHandlerStack() {
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;  // the thread has one already (a sanitizer's)
    stack_t handler_stack = {};
    handler_stack.ss_sp = gHandlerStack;
    handler_stack.ss_size = kHandlerStackSize;
    sigaltstack(&handler_stack, nullptr);
}

sigset_t EndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (EndsTheRunner(signal_number))
            sigaddset(&ending, signal_number);
    return ending;
}

void CatchEndingSignals() {
    UseHandlerStack();
    struct sigaction action = {};
    action.sa_sigaction = RemoveAndEnd;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!EndsTheRunner(signal_number) || sigaction(signal_number, nullptr, &gActionsBefore[signal_number]) != 0)
            continue;
        // Ignored since the runner started: it ends nothing.
        if (!(gActionsBefore[signal_number].sa_flags & SA_SIGINFO) &&
            gActionsBefore[signal_number].sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

// Holds the ending signals back while the directory is made and its paths
// kept, so that none comes between the two.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held = EndingSignals();
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace

StandardHeaders::~StandardHeaders() {
    if (directory_.empty())
        return;
    EndingSignalsHeld held;
    gPathsReady = 0;
    for (const char* name : kHeaders)
        std::remove(HeaderPath(directory_, name).c_str());
    rmdir(directory_.c_str());
}

bool StandardHeaders::Install() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tvk-headers-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    {
        EndingSignalsHeld held;
        if (!mkdtemp(name.data()))
            return false;
        directory_ = name.data();
        if (!KeepPaths(directory_))
            return false;
        gPathsReady = 1;
        CatchEndingSignals();
        std::atexit(RemoveAtExit);
    }
    for (const char* header : kHeaders) {
        FILE* file = std::fopen(HeaderPath(directory_, header).c_str(), "w");
        if (!file)
            return false;
        std::fputs("/* Declared by the interpreter's own C library. */\n", file);
        if (std::fclose(file) != 0)
            return false;
    }
    return add_include_path(directory_.c_str()) != 0;
}
