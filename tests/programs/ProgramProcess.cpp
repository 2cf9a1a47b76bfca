/*
 * Runs a program as a child through posix_spawn whose standard output and standard error pipes
 * have no reader in the test, except standard error's while a sign text is awaited, then watches
 * it with non-blocking waitpid calls and /proc. Start must come first; each wait method polls
 * every 5 or 10 ms and goes through Reap, which records the end once in ended_ and end_, so later
 * calls return it without waiting. Reap stores a stop in stoppedBy_ for WaitForStop to take. The
 * destructor kills and reaps a child that has not yet been reaped.
 */
#include "tests/programs/ProgramProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

extern char** environ;

namespace programs {

namespace {

// The test's environment with the entries added (an entry of the same name
// replaced).
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // The name keeps its '=', so "PATH=/bin" gives "PATH=": an added "PATH=/x" replaces it, but
    // "PATHX=1" does not.
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& adding : added) replaced = replaced || adding.rfind(name, 0) == 0;
    if (!replaced) entries.push_back(text);
  }
  entries.insert(entries.end(), added.begin(), added.end());
  return entries;
}

// The pointers point into the strings' buffers, so texts must outlive them and not change size;
// the trailing null ends the list as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

// Whether the signal waits in the process's shared queue (ShdPnd) or a
// thread's own (SigPnd), from /proc.
bool PendingIn(const std::string& statusPath, const char* field, int signalNumber) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    unsigned long long mask = std::strtoull(line.c_str() + std::strlen(field), nullptr, 16);
    // Signal n is bit n - 1 of the hex mask: SIGTERM (15) is bit 14, signal 64 is bit 63.
    return (mask >> (signalNumber - 1)) & 1;
  }
  return false;
}

bool Pending(pid_t process, int signalNumber) {
  const std::string base = "/proc/" + std::to_string(process);
  // The process-wide queue is read first; only when the signal is not there is each thread's own
  // queue read.
  if (PendingIn(base + "/status", "ShdPnd:", signalNumber)) return true;
  DIR* tasks = opendir((base + "/task").c_str());
  if (!tasks) return false;
  bool pending = false;
  while (dirent* task = readdir(tasks)) {
    // Skips "." and "..", which are not threads.
    if (task->d_name[0] == '.') continue;
    pending = pending || PendingIn(base + "/task/" + task->d_name + "/status", "SigPnd:", signalNumber);
  }
  closedir(tasks);
  return pending;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace

std::string Describe(const ProcessEnd& end) {
  switch (end.kind) {
    case ProcessEnd::kExit:
      return "exit code " + std::to_string(end.code);
    case ProcessEnd::kSignal:
      return std::string("ended by signal ") + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
    default:
      return "still running";
  }
}

ProgramProcess::ProgramProcess(std::vector<std::string> argv, std::vector<std::string> env, std::string cwd)
    : argv_(std::move(argv)), env_(std::move(env)), cwd_(std::move(cwd)) {}

ProgramProcess::~ProgramProcess() {
  if (errReader_ >= 0) close(errReader_);
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ProgramProcess::Start(const std::string& signText) {
  int out[2], err[2];
  // O_CLOEXEC keeps these ends out of other children spawned at the same time; the dup2 onto 1 and
  // 2 in the child makes copies without the flag, so the child keeps its streams.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  // With its only read end closed here, the child's writes to standard output get SIGPIPE or
  // EPIPE.
  close(out[0]);
  if (signText.empty())
    close(err[0]);
  else
    errReader_ = err[0];
  signText_ = signText;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!cwd_.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd_.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t every, none;
  sigfillset(&every);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A group of its own whose parent (the test) is in another group of the
  // same session: not orphaned, so SIGTSTP, SIGTTIN and SIGTTOU stop it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> argv = argv_;
  std::vector<std::string> env = EnvironmentWith(env_);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const int failed = posix_spawn(&pid_, argvPointers[0], &actions, &attributes, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The test's write ends must go so that a read on errReader_ returns 0 once the child closes
  // standard error.
  close(out[1]);
  close(err[1]);
  // A pid of -1 keeps the destructor from killing anything.
  if (failed) pid_ = -1;
  return !failed;
}

bool ProgramProcess::Reap(bool reportStops) {
  if (ended_) return true;
  int status = 0;
  // Gives false while it runs, and also when waitpid fails.
  if (waitpid(pid_, &status, WNOHANG | (reportStops ? WUNTRACED : 0)) != pid_) return false;
  if (WIFSTOPPED(status)) {
    stoppedBy_ = WSTOPSIG(status);
    return false;
  }
  ended_ = true;
  end_.kind = WIFSIGNALED(status) ? ProcessEnd::kSignal : ProcessEnd::kExit;
  end_.code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
  return true;
}

bool ProgramProcess::WaitForSign(const std::string& signFile, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    if (errReader_ >= 0) {
      pollfd readable = {errReader_, POLLIN, 0};
      char buffer[4096];
      // The 10 ms poll timeout paces the loop; got is -1 when nothing could be read.
      ssize_t got = poll(&readable, 1, 10) > 0 ? read(errReader_, buffer, sizeof buffer) : -1;
      if (got > 0) said_.append(buffer, size_t(got));
      // The whole accumulated text is searched, so a sign split across two reads still matches.
      if (said_.find(signText_) != std::string::npos) {
        close(errReader_);  // its reader goes as soon as it said it runs
        errReader_ = -1;
        return true;
      }
      if (got == 0) {  // it closed standard error: it is ending
        close(errReader_);
        errReader_ = -1;
      }
    } else if (signText_.empty() && access(signFile.c_str(), F_OK) == 0) {
      return true;
    } else {
      Pause();
    }
    // A child that ended before giving its sign ends the wait with false.
    if (Reap(false)) return false;
  }
  return false;
}

void ProgramProcess::Send(int signalNumber) const { kill(pid_, signalNumber); }

bool ProgramProcess::WaitUntilTaken(int signalNumber, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    // A process that has ended keeps what was pending until it is reaped.
    if (Reap(false)) return false;
    if (!Pending(pid_, signalNumber)) return true;
    Pause();
  }
  return false;
}

int ProgramProcess::WaitForStop(std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    if (Reap(true)) return 0;
    // Resetting to 0 makes a later call wait for the next stop.
    if (stoppedBy_) return std::exchange(stoppedBy_, 0);
    Pause();
  }
  return 0;
}

ProcessEnd ProgramProcess::WaitForEnd(std::chrono::steady_clock::time_point deadline) {
  // Reap comes before the deadline test, so a deadline of now still reports a child that has
  // already ended.
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    Pause();
  }
  if (ended_) return end_;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  ended_ = true;
  // A default ProcessEnd is kRunning with code 0.
  return ProcessEnd();
}

}  // namespace programs
