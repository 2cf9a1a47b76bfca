// A virtual X server of a test's own: Xvfb started with "-displayfd", so
// that it picks a free display number itself and says it once it is ready.
#ifndef TVK_TESTS_PLAYERS_PRIVATEXVFB_H
#define TVK_TESTS_PLAYERS_PRIVATEXVFB_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace players {

// Where Xvfb lies on the search path; empty when it is not installed.
std::string FindXvfb();

// Starts the server at xvfb with the arguments after "-displayfd N" (its
// output thrown away) and waits up to waitSeconds for it to be ready. The
// server's process, -1 when it could not be started; *display is its number,
// or -1 when it never said one (the caller still stops the process).
pid_t StartXvfb(const std::string& xvfb, const std::vector<std::string>& arguments, int waitSeconds,
                int* display);

// Writes at path the leak checker's suppressions for the few strings Xlib
// keeps until the process ends, so that a sanitizer build's leak check of a
// player on a display, told of the file by LSAN_OPTIONS, checks the rest.
// False when the file cannot be written.
bool WriteXlibLeakSuppressions(const std::string& path);

}  // namespace players

#endif
