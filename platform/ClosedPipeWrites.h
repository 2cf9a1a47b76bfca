// A write to a pipe or socket whose reader has gone fails (EPIPE) instead of
// ending the process by SIGPIPE.
//
// Every word the programs say goes through writers that drop what a full
// pipe does not take (LogLineWriter, tvkWriteMessage); a pipe whose reader
// has gone (`player-handheld --help | true`, a terminal's reader closed
// under a game) is the same to them, once SIGPIPE no longer ends the
// process first: the game plays on, a quit is still a quit, and the
// handheld still hands the device to its menu program.
//
// The signal gets a handler that does nothing rather than being ignored: a
// program started by exec (the handheld's menu program, the desktop's dialog
// program) gets every caught signal's default action back, an ignored one
// it would keep. A signal the process was started with ignored stays
// ignored.
#ifndef TVK_PLATFORM_CLOSEDPIPEWRITES_H
#define TVK_PLATFORM_CLOSEDPIPEWRITES_H

class ClosedPipeWrites {
 public:
  // Catches SIGPIPE where it ends the process by default. Main thread, at
  // the start of main, before any other thread.
  static void FailInsteadOfEnding();
};

#endif
