// One run of a program as a child process whose standard output and
// standard error readers have gone, for the tests of how a program ends on
// a signal: started from a clean slate (every signal at its default, none
// blocked, a process group of its own so that the stop signals stop it),
// signalled only once it says it runs, watched until it ends.
//
// A thread may drive one instance; several instances run at once.
#ifndef TVK_TESTS_PROGRAMS_PROGRAMPROCESS_H
#define TVK_TESTS_PROGRAMS_PROGRAMPROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace programs {

struct ProcessEnd {
  enum Kind { kRunning, kExit, kSignal };
  Kind kind = kRunning;  // kRunning: it had not ended when the time was up
  int code = 0;          // the exit code or the signal
  bool operator==(const ProcessEnd& other) const { return kind == other.kind && code == other.code; }
};

std::string Describe(const ProcessEnd& end);

class ProgramProcess {
 public:
  // argv[0] is the program; env entries NAME=value join the test's own.
  ProgramProcess(std::vector<std::string> argv, std::vector<std::string> env, std::string cwd);
  // Kills and waits for a child still there.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts it with no reader on either stream; with signText, standard
  // error is read until the text shows and its reader goes then. False when
  // it could not be started.
  bool Start(const std::string& signText = std::string());

  // Waits until the file exists (or the sign text came); false when the
  // program ended first or the deadline passed.
  bool WaitForSign(const std::string& signFile, std::chrono::steady_clock::time_point deadline);

  void Send(int signalNumber) const;

  // Waits until no thread has the signal pending any more: it was taken
  // (its action began) or thrown away. False at the deadline or its end.
  bool WaitUntilTaken(int signalNumber, std::chrono::steady_clock::time_point deadline);

  // Waits until it stops or ends; the stopping signal, 0 when it ended
  // (its end is then what WaitForEnd gives) or the deadline passed.
  int WaitForStop(std::chrono::steady_clock::time_point deadline);

  // Waits for its end; at the deadline it is killed and kRunning given.
  ProcessEnd WaitForEnd(std::chrono::steady_clock::time_point deadline);

  // What standard error said before its reader went (with a sign text).
  const std::string& SaidBeforeSign() const { return said_; }

 private:
  // Reaps it without waiting (stopped included); true when it ended.
  bool Reap(bool reportStops);

  std::vector<std::string> argv_;
  std::vector<std::string> env_;
  std::string cwd_;
  pid_t pid_ = -1;
  int errReader_ = -1;
  bool ended_ = false;
  int stoppedBy_ = 0;
  ProcessEnd end_;
  std::string said_;
  std::string signText_;
};

}  // namespace programs

#endif
