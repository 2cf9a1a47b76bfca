// SIGINT, SIGTERM and SIGHUP as quit requests, from the first moment of a
// player. SIGHUP is the terminal the player was started from closing: the
// user went away, and the game ends as it ends on any other quit (a save in
// progress finished or given up whole, the handheld's menu program started).
//
// Until a handler is set, each signal ends the process by its default
// action: no quit, no menu program on the handheld. SDL sets its own for
// the first two only once its event loop starts, after the display was opened and the video
// mode set, which can take from milliseconds to seconds (and for ever on a
// display that takes the connection and never answers). So the players
// catch them as the first thing their main does. The handler raises the
// pending quit (PendingQuit), which the main loop and a running script's stop
// poll look at, and arms the quit watchdog (QuitWatchdog), which ends the
// process should the main thread not get to it. SDL, and the text-art
// library under it, leave a signal alone that has a handler already.
//
// A signal the process was started with ignored (a background job's SIGINT)
// stays ignored.
#ifndef TVK_PLATFORM_QUITSIGNALS_H
#define TVK_PLATFORM_QUITSIGNALS_H

class QuitSignals {
 public:
  // Catches SIGINT, SIGTERM and SIGHUP where they end the process by
  // default. Main thread, at the start of main.
  static void Install();
  // Catches the signal (again), whatever handles it now.
  static void Catch(int signalNumber);
  // True when the signal ends the process by default or is caught here.
  static bool EndsOrQuits(int signalNumber);
};

#endif
