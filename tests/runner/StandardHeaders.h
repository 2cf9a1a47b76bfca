// The standard headers a C file of one's own includes (<stdio.h>,
// <stdlib.h>, <string.h>, <math.h>), for the command-line runner only: the
// library they declare is already declared in the interpreter's environment,
// so each header is an empty file in a private directory that joins the
// include paths. Game scripts never see them (the player adds no such path).
//
// Main thread (the interpreter is).
#ifndef TVK_TESTS_RUNNER_STANDARDHEADERS_H
#define TVK_TESTS_RUNNER_STANDARDHEADERS_H

#include <string>

class StandardHeaders {
public:
    StandardHeaders() = default;
    // Removes the headers and their directory (as SIGTERM and SIGHUP do
    // once they are installed: those end the runner without destructors).
    ~StandardHeaders();
    StandardHeaders(const StandardHeaders&) = delete;
    StandardHeaders& operator=(const StandardHeaders&) = delete;

    // Writes the headers into a new temporary directory and adds it to the
    // interpreter's include paths (call after the environment exists), and
    // has SIGTERM and SIGHUP remove them before they end the runner as they
    // would have. False when the directory or a header cannot be written.
    // One instance per process.
    bool Install();

    // The directory ("" before Install).
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
};

#endif
