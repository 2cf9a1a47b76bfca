/*
 * Runs a program as a child with fork and execv and gathers its standard output and error, exit
 * code or signal, processor time and peak memory. RunChild reads both pipes in a poll loop; when
 * the quit sign turns up in either stream, or the quit file exists, it sends the quit signal after
 * a wall-clock delay or after an amount of the child's processor time, and it kills the child once
 * the timeout passes or its resident size goes over the cap. Before exec the child resets every
 * signal and its mask, then applies the environment, working folder and file-size limit, leaving
 * with 126 if setup fails and 127 if exec fails. One stream's reading end can be closed at the
 * start or at the sign. The helpers read processor time and resident size from /proc and find
 * lines and counts in output.
 */
#include "tests/players/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace players {

namespace {

// The kernel's own form of a signal's action, for the C library's reserved
// signals (32 and 33), which sigaction refuses to touch: a test started with
// one of them ignored would hand that on to every program it starts.
struct KernelSignalAction {
  // The fields follow the kernel's order, and only the handler, SIG_DFL, is ever set.
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};

// Dispositions and blocked signals both carry across exec, so each is reset to the default here,
// in the child.
void StartWithDefaultSignals() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (signalNumber == SIGKILL || signalNumber == SIGSTOP) continue;
    if (signal(signalNumber, SIG_DFL) != SIG_ERR) continue;
    KernelSignalAction byDefault = {SIG_DFL, 0, nullptr, 0};
    // The last argument is the size of the kernel's signal set, which the kernel checks.
    syscall(SYS_rt_sigaction, signalNumber, &byDefault, nullptr, sizeof byDefault.mask);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Runs in the forked child and never returns: it either becomes the program or ends with _exit.
[[noreturn]] void ExecChild(const ChildRun& run, int outPipe[2], int errPipe[2]) {
  dup2(outPipe[1], 1);
  dup2(errPipe[1], 2);
  // Only as standard output and error: a program the child starts and
  // leaves running (a dialog) holds no other copy of them.
  for (int fd : {outPipe[0], errPipe[0], outPipe[1], errPipe[1]}) {
    // A pipe end that is already 0, 1 or 2 now is standard output or error after dup2, so closing
    // it would undo that.
    if (fd > 2) close(fd);
  }
  StartWithDefaultSignals();
  // Variables are set before unsetting, so a name in both lists ends up unset.
  for (const auto& variable : run.env) setenv(variable.first.c_str(), variable.second.c_str(), 1);
  for (const std::string& name : run.unset) unsetenv(name.c_str());
  if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(126);
  if (run.fileSizeLimit) {
    // Soft and hard limits are equal; a write past them raises SIGXFSZ, which at its default
    // disposition ends the program by that signal.
    rlimit limit = {rlim_t(run.fileSizeLimit), rlim_t(run.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  std::vector<char*> args;
  for (const std::string& arg : run.argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // execv does not search PATH, so argv[0] must be a path to the program.
  execv(args[0], args.data());
  _exit(127);
}

// Reads one chunk; false on end of file or an error, which the loop takes as the stream closing.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, size_t(n));
  return n > 0;
}

// The child's resident size now, 0 when it cannot be read (it has ended).
long ResidentKb(pid_t child) {
  // A line such as "VmRSS:   1234 kB" gives 1234: atol skips the spaces and stops at " kB".
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}


}  // namespace

ChildOutcome RunChild(const ChildRun& run) {
  ChildOutcome outcome;
  int outPipe[2];
  int errPipe[2];
  // A file left by an earlier run would count as the sign at once, so it is removed first.
  if (!run.quitFile.empty()) unlink(run.quitFile.c_str());
  if (!run.readerGoneFile.empty()) unlink(run.readerGoneFile.c_str());
  if (pipe(outPipe) != 0) return outcome;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return outcome;
  }
  // unreadStream picks the pipe whose reader is closed: 1 output, 2 error, anything else neither.
  int* unread = run.unreadStream == 1 ? outPipe : run.unreadStream == 2 ? errPipe : nullptr;
  auto dropReader = [&unread] {
    close(unread[0]);
    unread[0] = -1;
  };
  // Closed before fork, the child never has a reader on that stream.
  if (unread && !run.readerGoesAtSign) dropReader();
  pid_t child = fork();
  // When fork fails, child is -1: the loop and the wait are skipped and the outcome keeps its
  // defaults.
  if (child == 0) ExecChild(run, outPipe, errPipe);
  // With the parent's write ends closed, end of file comes once the child, and anything it started
  // with those streams, closes them.
  close(outPipe[1]);
  close(errPipe[1]);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point signAt, quitAt;
  double cpuAtQuit = -1;
  double cpuAtSign = -1;
  bool signSeen = false;
  bool quitSent = false;
  bool outOpen = outPipe[0] >= 0;
  bool errOpen = errPipe[0] >= 0;
  while (child > 0 && (outOpen || errOpen)) {
    pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    // Once the sign came, the quit goes within 10 ms of its delay.
    poll(fds, 2, quitSent || signSeen ? 10 : 100);
    if (fds[0].revents) outOpen = Drain(outPipe[0], outcome.out);
    if (fds[1].revents) errOpen = Drain(errPipe[0], outcome.err);
    // The whole text gathered so far is searched, so a sign split between two reads still matches.
    if (!run.quitSign.empty() && !signSeen &&
        (outcome.out.find(run.quitSign) != std::string::npos || outcome.err.find(run.quitSign) != std::string::npos)) {
      signSeen = true;
      signAt = std::chrono::steady_clock::now();
      cpuAtSign = CpuSecondsSoFar(child);
    }
    if (!run.quitFile.empty() && !signSeen && access(run.quitFile.c_str(), F_OK) == 0) {
      signSeen = true;
      signAt = std::chrono::steady_clock::now();
      cpuAtSign = CpuSecondsSoFar(child);
    }
    // With quitCpuSecondsAfterSign above zero, the quit waits on the child's processor time since
    // the sign; otherwise on quitDelayMs of wall-clock time, for example 500 ms.
    auto quitDue = [&] {
      if (run.quitCpuSecondsAfterSign > 0) return CpuSecondsSoFar(child) - cpuAtSign >= run.quitCpuSecondsAfterSign;
      return std::chrono::steady_clock::now() - signAt >= std::chrono::milliseconds(run.quitDelayMs);
    };
    // The stream is marked closed so it is no longer polled, and the readerGoneFile marker is
    // created only after the reader is gone.
    if (signSeen && unread && unread[0] >= 0) {
      (unread == outPipe ? outOpen : errOpen) = false;
      dropReader();
      if (!run.readerGoneFile.empty()) close(open(run.readerGoneFile.c_str(), O_WRONLY | O_CREAT, 0600));
    }
    // Sent at most once; the processor time at the quit is kept to measure what the child used
    // afterwards.
    if (signSeen && !quitSent && quitDue()) {
      cpuAtQuit = CpuSecondsSoFar(child);
      outcome.cpuSecondsBeforeQuit = cpuAtQuit;
      kill(child, run.quitSignal);
      quitSent = true;
      quitAt = std::chrono::steady_clock::now();
    }
    // Checked once a round, so a timeout is noticed within about one poll wait.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(run.timeoutSeconds)) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (run.residentCapKb && ResidentKb(child) > run.residentCapKb) {
      outcome.overCap = true;
      kill(child, SIGKILL);
      break;
    }
  }
  int status = 0;
  rusage usage = {};
  if (child > 0) wait4(child, &status, 0, &usage);
  if (quitSent)
    outcome.secondsFromQuitToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitAt).count();
  // On Linux ru_maxrss is in kilobytes.
  outcome.peakResidentKb = usage.ru_maxrss;
  if (child > 0) outcome.cpuSeconds = CpuSecondsOf(usage);
  // Total processor time from wait4 less the /proc reading taken at the quit.
  if (quitSent && cpuAtQuit >= 0) outcome.cpuSecondsFromQuitToEnd = outcome.cpuSeconds - cpuAtQuit;
  if (outPipe[0] >= 0) close(outPipe[0]);
  if (errPipe[0] >= 0) close(errPipe[0]);
  // Only one of exitCode and signal is set, by how the child ended.
  if (child > 0 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (child > 0 && WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// The microsecond parts may sum past a million; dividing the sum as a whole still gives the right
// total.
double CpuSecondsOf(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSecondsSoFar(pid_t process) {
  // /proc/PID/stat: "PID (NAME) STATE ..." with the user and system times
  // of the whole thread group, in clock ticks, as the 14th and 15th fields;
  // the name may hold spaces and parentheses, so the fields are counted
  // from its last ')'.
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t nameEnd = text.rfind(')');
  // -1 when the stat file cannot be read, as once the process has ended.
  if (nameEnd == std::string::npos) return -1;
  unsigned long long user = 0, system = 0;
  // After the name: state (3), then fields 4 to 13, then utime and stime.
  if (std::sscanf(text.c_str() + nameEnd + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                  &system) != 2)
    return -1;
  // Clock ticks to seconds; at 100 ticks a second, 250 ticks give 2.5.
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// A match counts only at the start of the text or just after a newline; for "a\nstart_x 1\n" and
// "start" at lands on the newline at 1, moves to 2, and "start_x 1" comes back. A last line
// without a newline runs to the end of the text.
std::string LineStartingWith(const std::string& text, const std::string& start) {
  size_t at = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
  if (at == std::string::npos) return std::string();
  if (text[at] == '\n') ++at;
  return text.substr(at, text.find('\n', at) - at);
}

size_t CountOccurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Matches do not overlap: "aaaa" holds "aa" twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace players
