// QuitWatchdog: the last resort of a quit. Once a quit is asked for, the
// process ends within about a second whatever its main thread is doing.
//
// The main loop ends a quit in order (the screen and the terminal given back,
// the handheld's menu program started). But the main thread may be held
// where it never looks at the quit: in a library call that waits (an `open`
// of a pipe, a write that standard error cannot take, an X server that no
// longer answers), or in work nobody thought to cut short. So a thread of its
// own waits for the quit; when the process still lives kQuitGrace after the
// quit was asked for, it ends it, doing only what a signal handler may do
// (the main thread may hold any lock: the allocator's, stdio's, the log's,
// Xlib's):
//   1. the last line, when one is set (the headless tool's summary), written
//      only when standard error takes it at once;
//   2. the temporary file of a file replacement still being written is
//      removed (the file it replaces is left as it was: old, never cut);
//   3. the terminal a text-art screen took is put back as it was, and its
//      screen left;
//   4. the end step, when one is set (the handheld's menu program, which
//      replaces the process);
//   5. _exit with the quit's exit code, or with the one the process was
//      already on its way to end with (NoteExitCode).
// What it skips: the media library's shut-down (SDL_Quit), the audio close,
// the flushing of buffered output (stdio, a script's open files), the log's
// counts, and every destructor and exit handler.
//
// In the sanitizer build the leak check at exit is the exception: once it
// has begun, the last resort waits for it (its end in the check's middle
// would cut the report short or make the exit code 1).
//
// Nothing here allocates after Start, and Arm may be called from a signal
// handler.
#ifndef TVK_PLATFORM_QUITWATCHDOG_H
#define TVK_PLATFORM_QUITWATCHDOG_H

#include <termios.h>

#include <cstddef>

// How a last-resort end ends the process. Every function is called on the
// watchdog's thread while the main thread may hold any lock: each may do
// only what a signal handler may.
struct QuitWatchdogEnd {
  // The exit code (0 when null).
  int (*exitCode)();
  // Writes the last line (with its line end) into `into`, at most `room`
  // bytes; returns its length. Null: no line.
  size_t (*lastLine)(char* into, size_t room);
  // Replaces the process (the handheld's menu program); returns only when it
  // could not. Null: none.
  void (*replaceProcess)();
  // Whether the game's own quits (Esc, Exit Game) arm it once the main loop
  // reads them, as the signals and the window's close button do at once. The headless tool's run ends on them and
  // goes on writing what it captured: only a signal quits the tool.
  bool armedByTheGame;
};

class QuitWatchdog {
 public:
  // The time from the quit to the end of the process it gives the main loop.
  static constexpr long kQuitGraceMs = 1000;

  // Starts the watchdog's thread (once; later calls change only the end).
  // Main thread, as early as can be: before any other thread, so that the
  // thread blocks every signal, and before the quit signals are caught.
  static void Start(const QuitWatchdogEnd& end);
  // A quit was asked for: the end comes kQuitGraceMs from the first Arm
  // since the last Disarm. Any thread, and inside a signal handler. Nothing
  // when the watchdog has not started (tests in one process).
  static void Arm();
  // The main loop read the game's own quit (PendingQuit::NoteRead): Arm
  // where the end says so.
  static void ArmForTheGame();
  // The quit was carried out in order, and what follows may wait by design
  // (a message the user closes): no end comes until the next Arm.
  static void Disarm();
  // True while armed (for tests).
  static bool IsArmed();
  // The process is on its way to end with this code (a game that cannot
  // be opened, whose message shows): a last resort that comes meanwhile ends
  // it with this code, not the end's. Main thread.
  static void NoteExitCode(int code);

  // A file replacement writes its temporary file at `temporaryPath` (copied;
  // a longer path is not noted). Main thread.
  static void NoteReplacement(const char* temporaryPath);
  // That replacement is over (renamed or given up). Main thread.
  static void ForgetReplacement();

  // A text-art screen took the terminal on `fd`, which had `settings`
  // before. Main thread.
  static void NoteTerminal(int fd, const termios& settings);
  // The screen gave the terminal back itself.
  static void ForgetTerminal();

  // Ends the process as the thread does when the grace is over (tests call
  // it in a child process).
  [[noreturn]] static void EndNow();
};

// Notes a file replacement's temporary file for the life of the object.
class ScopedReplacementNote {
 public:
  explicit ScopedReplacementNote(const char* temporaryPath) { QuitWatchdog::NoteReplacement(temporaryPath); }
  ~ScopedReplacementNote() { QuitWatchdog::ForgetReplacement(); }
  ScopedReplacementNote(const ScopedReplacementNote&) = delete;
  ScopedReplacementNote& operator=(const ScopedReplacementNote&) = delete;
};

#endif
