// The standard headers a C file of one's own includes (<stdio.h>,
// <stdlib.h>, <string.h>, <math.h>), for the command-line runner only: the
// library they declare is already declared in the interpreter's environment,
// so each header is an empty file in a private directory that joins the
// include paths. Game scripts never see them (the player adds no such path).
//
// The directory goes with the runner however it ends but by SIGKILL: the
// normal end and exit remove it, and so does every signal whose default
// action ends a process (signal(7): Term and Core), before that action or
// the handler that was there before (a sanitizer's) ends it. SIGINT is the
// runner's own (it stops the program, and the normal end follows) and
// SIGPIPE and SIGXFSZ fail the write instead (ClosedPipeWrites,
// OversizeFileWrites); a signal ignored when
// the runner started stays ignored, and ends nothing.
//
// Main thread (the interpreter is).
#ifndef TVK_TESTS_RUNNER_STANDARDHEADERS_H
#define TVK_TESTS_RUNNER_STANDARDHEADERS_H

#include <string>

class StandardHeaders {
public:
    StandardHeaders() = default;
    // Removes the headers and their directory.
    ~StandardHeaders();
    StandardHeaders(const StandardHeaders&) = delete;
    StandardHeaders& operator=(const StandardHeaders&) = delete;

    // Writes the headers into a new temporary directory and adds it to the
    // interpreter's include paths (call after the environment exists), and
    // has exit and every ending signal remove them first (see above). False
    // when the directory or a header cannot be written. One instance per
    // process.
    bool Install();

    // The directory ("" before Install).
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
};

#endif
