// A program run to its end as a child process, with its own environment
// and both of its output streams read, for tests that watch what a player
// says and how it ends.
#ifndef TVK_TESTS_PLAYERS_CHILDPROCESS_H
#define TVK_TESTS_PLAYERS_CHILDPROCESS_H

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

// TVK_UNDER_ASAN: this test program is built with AddressSanitizer, whose
// allocator and shadow memory change what a process's memory and speed say.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TVK_UNDER_ASAN)
#define TVK_UNDER_ASAN 1
#endif

namespace players {

struct ChildRun {
  std::vector<std::string> argv;  // argv[0] is the program run
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;  // variables taken out of the environment
  std::string cwd;                 // empty: the test's own
  int timeoutSeconds = 60;         // then the child is killed
  // Resident memory past which the child is killed (read about every
  // 100 ms, so it may overshoot by what it takes in that time); 0: none.
  long residentCapKb = 0;
  // When set, the child gets quitSignal quitDelayMs after either of its
  // streams first shows this text (never at a time counted from the start:
  // a loaded machine can take seconds to reach main, and a signal before
  // then ends the process by its default action).
  std::string quitSign;
  // When set, the sign is instead this file appearing (a game's script
  // writes it once it reaches what the test waits for); removed first.
  std::string quitFile;
  int quitSignal = SIGTERM;
  int quitDelayMs = 0;
  // When above 0, the quit goes instead once the child has taken this much
  // processor time after the sign: the same work done before it on an idle
  // machine and a busy one.
  double quitCpuSecondsAfterSign = 0;
  // A stream (1: standard output, 2: standard error) whose reader goes
  // away: before the child starts, or, when readerGoesAtSign, once the sign
  // came (the quit still follows the sign by quitDelayMs). 0: both are read
  // to the child's end.
  int unreadStream = 0;
  bool readerGoesAtSign = false;
  // When set, this file is made once the reader went at the sign (a game's
  // script may wait for it); removed first.
  std::string readerGoneFile;
  // The child's file-size limit in bytes (RLIMIT_FSIZE, `ulimit -f`); 0: the
  // test's own.
  unsigned long fileSizeLimit = 0;
};

struct ChildOutcome {
  int exitCode = -1;  // -1 when it did not exit
  int signal = 0;
  bool timedOut = false;
  bool overCap = false;     // killed for going past residentCapKb
  long peakResidentKb = 0;  // the child's largest resident size
  // From the quit signal to the child's end; -1 when none was sent.
  double secondsFromQuitToEnd = -1;
  // The processor time the child took, user and system, all its threads
  // (wait4's resource usage): other work on a busy machine stretches it far
  // less than the time on the clock. -1 when the child was never waited for.
  double cpuSeconds = -1;
  // The part of it taken from the quit signal to the end; -1 when none was
  // sent.
  double cpuSecondsFromQuitToEnd = -1;
  // The processor time it had taken when the quit signal went (read just
  // before it); -1 when none was sent.
  double cpuSecondsBeforeQuit = -1;
  std::string out;
  std::string err;
};

// The child starts as from a shell: no signal blocked and every signal's
// default action, whatever the test program's own.
ChildOutcome RunChild(const ChildRun& run);

// The processor time, user and system, that a resource usage counts.
double CpuSecondsOf(const rusage& usage);

// The processor time a running process has taken so far, all its threads
// (to the clock tick, 10 ms); -1 when it cannot be read. Read just before a
// signal and taken from CpuSecondsOf(wait4's usage), it gives what the
// process took after the signal.
double CpuSecondsSoFar(pid_t process);

// The first line of text that starts with start, without its line end;
// empty when no line does.
std::string LineStartingWith(const std::string& text, const std::string& start);

size_t CountOccurrences(const std::string& text, const std::string& part);

}  // namespace players

#endif
