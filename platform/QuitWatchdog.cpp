#include "platform/QuitWatchdog.h"

#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/LogLineWriter.h"
#include "platform/PendingQuit.h"

// The sanitizer build checks for leaks as the process exits.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_LEAKS_CHECKED_AT_EXIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TVK_LEAKS_CHECKED_AT_EXIT)
#define TVK_LEAKS_CHECKED_AT_EXIT 1
#endif
#ifdef TVK_LEAKS_CHECKED_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr long long kNanosPerMs = 1000000;
// How soon a last resort held off by the leak check looks again.
constexpr long long kHeldOffRetryNanos = 10 * kNanosPerMs;
constexpr size_t kStackBytes = 128 * 1024;

// The moment the end comes (CLOCK_MONOTONIC, ns); 0 while not armed.
std::atomic<long long> gDeadline(0);
static_assert(ATOMIC_LLONG_LOCK_FREE == 2, "a signal handler arms the watchdog");
std::atomic<bool> gStarted(false);
// Who ends the process: the last resort, or (sanitizer build) the leak
// check at exit, which the last resort must not cut short. The first to
// claim it keeps it.
enum EndClaim { kNobodyEnds, kLastResortEnds, kLeakCheckRuns };
std::atomic<int> gEndClaim(kNobodyEnds);
// The exit code the process is on its way to end with (-1: none noted).
std::atomic<int> gNotedExitCode(-1);
// Posted by Arm (sem_post may be called from a signal handler).
sem_t gWake;

// Read by the watchdog's thread while the main thread may change them: each
// set of fields is written only while its flag is clear, and read only after
// the flag was seen raised (a sequence count tells a read that raced a
// change, which is then left alone).
QuitWatchdogEnd gEnd = {};
LogLineWriter* gLastLineWriter = nullptr;

constexpr size_t kPathBytes = 4096;
char gReplacementPath[kPathBytes];
std::atomic<unsigned> gReplacementSequence(0);  // odd while being changed
std::atomic<bool> gReplacementNoted(false);

int gTerminalFd = -1;
termios gTerminalSettings = {};
std::atomic<bool> gTerminalNoted(false);

long long MonotonicNanos() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepUntil(long long deadline) {
  timespec until = {static_cast<time_t>(deadline / 1000000000LL), static_cast<long>(deadline % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void WriteLastLine() {
  if (!gEnd.lastLine || !gLastLineWriter) return;
  char line[LogLineWriter::kLineBytes];
  size_t length = gEnd.lastLine(line, sizeof line);
  if (length > 0) gLastLineWriter->Write(line, length);
}

// Only a path noted whole and still noted after it was copied: a
// replacement that began meanwhile is not touched.
void RemoveUnfinishedReplacement() {
  unsigned before = gReplacementSequence.load();
  if ((before & 1) || !gReplacementNoted.load()) return;
  char path[kPathBytes];
  memcpy(path, gReplacementPath, kPathBytes);
  path[kPathBytes - 1] = '\0';
  if (gReplacementSequence.load() != before || !gReplacementNoted.load()) return;
  unlink(path);
}

// Written only when the terminal takes it at once.
void WriteToTerminal(int fd, const char* text) {
  pollfd ready = {fd, POLLOUT, 0};
  if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) (void)!write(fd, text, strlen(text));
}

void RestoreTerminal() {
  if (!gTerminalNoted.load()) return;
  tcsetattr(gTerminalFd, TCSANOW, &gTerminalSettings);
  // Plain colours, the cursor shown, the screen the text art replaced back.
  WriteToTerminal(gTerminalFd, "\033[0m\033[?25h\033[?1049l\r\n");
}

bool Claim(EndClaim claim) {
  int nobody = kNobodyEnds;
  return gEndClaim.compare_exchange_strong(nobody, claim);
}

void* Watch(void*) {
  for (;;) {
    while (sem_wait(&gWake) != 0) {
    }
    for (long long deadline = gDeadline.load(); deadline != 0; deadline = gDeadline.load()) {
      long long now = MonotonicNanos();
      if (now >= deadline) {
        if (Claim(kLastResortEnds)) QuitWatchdog::EndNow();
        // The leak check runs: once it is over, the process ends by itself
        // or here.
        deadline = now + kHeldOffRetryNanos;
      }
      SleepUntil(deadline);
    }
  }
  return nullptr;
}

#ifdef TVK_LEAKS_CHECKED_AT_EXIT
// The leak check takes as long as the process's memory takes to scan
// (seconds on a busy machine); the last resort's _exit in its middle cuts
// its report short or turns the exit code into 1. So it runs here, in the
// exit handler registered first (run last of the program's own), with the
// last resort held off until it is over; one that is under way already ends
// the process itself, with no check.
void CheckLeaksBeforeTheLastResort() {
  if (!Claim(kLeakCheckRuns)) {
    for (;;) pause();
  }
  __lsan_do_leak_check();
  gEndClaim.store(kNobodyEnds);
}
#endif

}  // namespace

void QuitWatchdog::Start(const QuitWatchdogEnd& end) {
  gEnd = end;
  if (gStarted.load()) return;
  gLastLineWriter = new LogLineWriter(STDERR_FILENO);
  if (sem_init(&gWake, 0, 0) != 0) return;
#ifdef TVK_LEAKS_CHECKED_AT_EXIT
  std::atexit(CheckLeaksBeforeTheLastResort);
#endif
  // Every signal goes to the other threads: the quit signals' handlers run
  // where they do today, and a signal never wakes this thread early.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  // A small stack: the thread needs a few pages, and a process under a
  // data limit (RLIMIT_DATA counts thread stacks) keeps its memory.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, Watch, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!started) return;
  pthread_detach(thread);
  gStarted.store(true);
  // A signal caught before the thread ran could not arm it.
  if (PendingQuit::IsRaised()) Arm();
}

void QuitWatchdog::Arm() {
  if (!gStarted.load()) return;
  long long unarmed = 0;
  if (gDeadline.compare_exchange_strong(unarmed, MonotonicNanos() + kQuitGraceMs * kNanosPerMs)) sem_post(&gWake);
}

void QuitWatchdog::ArmForTheGame() {
  if (gEnd.armedByTheGame) Arm();
}

void QuitWatchdog::Disarm() { gDeadline.store(0); }

void QuitWatchdog::NoteExitCode(int code) { gNotedExitCode.store(code); }

bool QuitWatchdog::IsArmed() { return gDeadline.load() != 0; }

void QuitWatchdog::NoteReplacement(const char* temporaryPath) {
  size_t length = strlen(temporaryPath);
  gReplacementNoted.store(false);
  if (length >= kPathBytes) return;
  gReplacementSequence.fetch_add(1);
  memcpy(gReplacementPath, temporaryPath, length + 1);
  gReplacementSequence.fetch_add(1);
  gReplacementNoted.store(true);
}

void QuitWatchdog::ForgetReplacement() { gReplacementNoted.store(false); }

void QuitWatchdog::NoteTerminal(int fd, const termios& settings) {
  gTerminalNoted.store(false);
  gTerminalFd = fd;
  gTerminalSettings = settings;
  gTerminalNoted.store(true);
}

void QuitWatchdog::ForgetTerminal() { gTerminalNoted.store(false); }

void QuitWatchdog::EndNow() {
  int noted = gNotedExitCode.load();
  int code = noted >= 0 ? noted : gEnd.exitCode ? gEnd.exitCode() : 0;
  WriteLastLine();
  RemoveUnfinishedReplacement();
  RestoreTerminal();
  if (gEnd.replaceProcess) gEnd.replaceProcess();
  _exit(code);
}
