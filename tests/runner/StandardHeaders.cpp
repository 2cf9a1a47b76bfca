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
// The signals that end the runner where no destructor runs (SIGINT stops
// only the script, and the normal end removes the headers).
const int kEndingSignals[] = {SIGTERM, SIGHUP};

std::string HeaderPath(const std::string& directory, const char* name) { return directory + "/" + name; }

// The paths a signal handler removes, written before the directory exists:
// the handler may not allocate.
constexpr size_t kPathRoom = 4096;
char gHeaderPaths[kHeaderCount][kPathRoom];
char gDirectoryPath[kPathRoom];
volatile sig_atomic_t gPathsReady = 0;

bool KeepPaths(const std::string& directory) {
    if (HeaderPath(directory, "stdlib.h").size() >= kPathRoom)
        return false;
    for (int i = 0; i < kHeaderCount; ++i)
        std::strcpy(gHeaderPaths[i], HeaderPath(directory, kHeaders[i]).c_str());
    std::strcpy(gDirectoryPath, directory.c_str());
    return true;
}

// Removes what was written (unlink and rmdir are safe in a handler), then
// lets the signal end the runner as it would have.
void RemoveAndEnd(int signal_number) {
    if (gPathsReady) {
        for (int i = 0; i < kHeaderCount; ++i)
            unlink(gHeaderPaths[i]);
        rmdir(gDirectoryPath);
    }
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void CatchEndingSignals() {
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int ending : kEndingSignals)
        sigaddset(&action.sa_mask, ending);
    for (int ending : kEndingSignals)
        sigaction(ending, &action, nullptr);
}

// Holds the ending signals back while the directory is made and its paths
// kept, so that none comes between the two.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int ending : kEndingSignals)
            sigaddset(&held, ending);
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
