// X11ServerLoss: the X server gone while the player holds connections to it
// (killed, or the session it served over).
//
// Xlib learns of it inside whatever call next talks to the server, writes
// its message ("X connection to :1 broken ..." or "XIO: fatal IO error
// ...") on standard error and ends the process with exit code 1 through
// exit, so the exit handlers run from inside that call. The player takes
// that end as a quit with exit code 1: the quit watchdog is armed for it
// (an exit handler held where the lost server left it cannot keep the
// process alive), and the exit handlers leave SDL's shut-down out. Run
// after the loss, that shut-down freed SDL's own records of the display but
// not what they held (its shared-memory image, the X extension library's
// record of the connection, a few blocks of SDL's), which nothing reached
// any more: the sanitizer build's leak check reported them, and with
// abort_on_error=1 the process ended by SIGABRT. Left alone, they stay
// reachable from SDL's state to the end, as after a quit's last resort.
#ifndef TVK_PLATFORM_X11SERVERLOSS_H
#define TVK_PLATFORM_X11SERVERLOSS_H

class X11ServerLoss {
 public:
  // Xlib's exit code on the loss, which the quit watchdog also ends with.
  static constexpr int kExitCode = 1;

  // Sets the process's Xlib I/O error handler, which does the above and
  // then hands over to Xlib's own (its message, its exit). Main thread,
  // before any connection to a display (QuitWatchdog started first).
  static void Install();
  // True once the server was lost: the media library's shut-down is left
  // out. Any thread.
  static bool Happened();
};

#endif
