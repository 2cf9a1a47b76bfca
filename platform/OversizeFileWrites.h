// A write past the file-size limit (`ulimit -f`, RLIMIT_FSIZE) fails (EFBIG)
// instead of ending the process by SIGXFSZ.
//
// A save past the limit is then one more failed write: the save says why
// ("File too large"), drops its temporary file and keeps the old file, and
// the game plays on; a script's fwrite and a capture come out short. The
// signal gets a handler that does nothing rather than being ignored, for
// the reason ClosedPipeWrites gives: a program started by exec gets the
// default action back. A signal the process was started with ignored stays
// ignored.
#ifndef TVK_PLATFORM_OVERSIZEFILEWRITES_H
#define TVK_PLATFORM_OVERSIZEFILEWRITES_H

class OversizeFileWrites {
 public:
  // Catches SIGXFSZ where it ends the process by default. Main thread, at
  // the start of main, before any other thread.
  static void FailInsteadOfEnding();
};

#endif
