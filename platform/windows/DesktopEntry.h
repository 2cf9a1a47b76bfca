// The desktop player's process entry: the command line split into
// arguments, SDL started without its signal parachute, the exit hooks, the
// player's main body, and its result as the exit code.
//
// The desktop program's main hands its arguments to StartProgram. A host
// that gives the command line as one text (as the desktop system does) goes
// through DesktopMain, which splits it first.
#ifndef TVK_PLATFORM_WINDOWS_DESKTOPENTRY_H
#define TVK_PLATFORM_WINDOWS_DESKTOPENTRY_H

// The player's main body: runs the game and returns the exit code.
typedef int (*PlayerBody)(int argc, char** argv);

// Splits commandLine into arguments and runs StartProgram with them. The
// arguments live until the body has returned.
int DesktopMain(const char* commandLine, PlayerBody body, void (*unexpectedExitHook)());

// Starts SDL with no subsystem and no parachute (on failure: "WinMain()
// error" and SDL's text on standard error, and 1), registers at exit the
// flushing of the standard streams and SDL_Quit (once per process), and
// unexpectedExitHook when given; runs body, clears the running flag so that
// the exit hook stays silent, and returns what body returned.
int StartProgram(int argc, char** argv, PlayerBody body, void (*unexpectedExitHook)());

// Writes "title: text" and a line end on standard error.
void ShowStartupError(const char* title, const char* text);

// ShowStartupError with "Fatal Error" and "Out of memory - aborting";
// returns 0.
int ReportOutOfMemory();

// Exit hook: flushes standard output and standard error. Their descriptors
// stay open to the process's end: the exit handlers registered before this
// one run after it and may still write there (the sanitizer build's leak
// check, whose report went nowhere once they were closed).
void FlushStdStreams();

#endif
