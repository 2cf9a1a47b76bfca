#include "platform/windows/MessageWindowHooks.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PendingQuit.h"
#include "platform/QuitWatchdog.h"
#include "platform/tvkLog.h"
#include "platform/windows/ProgramSearch.h"

namespace {

constexpr const char* kDialogButton = "okay";
// How often the wait for the dialog looks at the quit, and how long a dialog
// that was asked to close on a quit has before it is killed; both well
// within the quit watchdog's grace.
constexpr long kQuitLookMs = 20;
constexpr long kDialogCloseMs = 200;
static_assert(kDialogCloseMs + 2 * kQuitLookMs < QuitWatchdog::kQuitGraceMs / 2,
              "a dialog closed on a quit is gone well before the last resort");

// Appends one line of text (no line break in it), broken at blanks.
void WrapLine(const std::string& line, size_t width, std::string& out) {
  size_t column = 0;
  size_t start = 0;
  for (bool first = true;; first = false) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    if (!first && column + 1 + word.size() > width) {
      out += '\n';
      column = 0;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    // Only a word longer than a whole line gets here with something left:
    // a path is split after a slash where it can be.
    while (word.size() > width - column) {
      size_t cut = word.rfind('/', width - column - 1);
      cut = (cut == std::string::npos || cut == 0) ? width - column : cut + 1;
      out += word.substr(0, cut) + '\n';
      word.erase(0, cut);
      column = 0;
    }
    out += word;
    column += word.size();
    if (end == line.size()) return;
    start = end + 1;
  }
}

long long MonotonicMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(long ms) {
  timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// The dialog program leads a process group of its own, so that a quit
// reaches whatever it started as well: a wrapper script's dialog is the
// wrapper's child, and a signal to the wrapper alone leaves that dialog on
// the screen. (A Ctrl-C in the player's terminal so reaches the player
// alone, whose quit closes the dialog.)
void SignalDialogGroup(pid_t leader, int signal) { kill(-leader, signal); }

// True while any process of the group lives (a zombie not yet reaped
// counts).
bool DialogGroupLives(pid_t leader) { return kill(-leader, 0) == 0 || errno != ESRCH; }

// Waits for the dialog program as waitpid does, but closes the dialog once
// a quit is asked for (a signal, the game's window closed): the user's
// answer may take for ever, a quit may not, and the player then ends in
// order with the error's own exit code. The whole group is asked to end
// (a stopped member is continued so that it can), and whatever of it has
// not ended a moment later is killed; the wait is over once the program is
// reaped and the group is gone or killed. The quit is looked at between
// short sleeps, so one that comes just before a wait is not missed.
pid_t WaitClosingOnQuit(pid_t child, int* status, bool* closedByQuit) {
  long long closingSince = -1;
  bool reaped = false;
  pid_t waited = 0;
  for (;;) {
    if (!reaped) {
      waited = waitpid(child, status, WNOHANG);
      reaped = waited != 0 && !(waited < 0 && errno == EINTR);
      if (reaped && closingSince < 0) return waited;
    }
    if (closingSince < 0 && PendingQuit::IsRaised()) {
      SignalDialogGroup(child, SIGTERM);
      SignalDialogGroup(child, SIGCONT);
      *closedByQuit = true;
      closingSince = MonotonicMs();
    } else if (closingSince >= 0) {
      if (reaped && !DialogGroupLives(child)) return waited;
      if (MonotonicMs() - closingSince >= kDialogCloseMs) {
        SignalDialogGroup(child, SIGKILL);
        if (reaped) return waited;
      }
    }
    SleepMs(kQuitLookMs);
  }
}

bool RunDialogProgram(const char* message, const char* caption) {
  const char* named = std::getenv(kDialogProgramVariable);
  if (named && !*named) return false;
  // A quit asked for already: the message went to standard error, and no
  // window opens only to be closed.
  if (PendingQuit::IsRaised()) return false;
  std::string program = FindProgramOnPath(named ? named : kDefaultDialogProgram);
  if (program.empty()) return false;
  std::vector<std::string> arguments = DialogProgramArguments(message, caption);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setpgid(0, 0);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Also here, so that the group exists before a quit may signal it;
  // whichever of the two calls comes second changes nothing (or is refused,
  // the program running already).
  setpgid(child, child);
  int status = 0;
  bool closedByQuit = false;
  pid_t waited = WaitClosingOnQuit(child, &status, &closedByQuit);
  // With SIGCHLD ignored (a setting the player inherits) the system reaps the
  // program itself and the wait fails at once: it ran and ended, and its
  // status is lost.
  if (waited < 0 || closedByQuit) return true;
  bool shown = WIFEXITED(status) && WEXITSTATUS(status) != 127;
  if (!shown) tvkLog(TVK_LOG_INFO, "GAME", "the dialog program %s did not show the message", program.c_str());
  return shown;
}

}  // namespace

std::string WrapMessageText(const std::string& text, size_t width) {
  if (width == 0) return text;
  std::string wrapped;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    WrapLine(text.substr(start, end - start), width, wrapped);
    if (end == text.size()) return wrapped;
    wrapped += '\n';
    start = end + 1;
  }
}

std::vector<std::string> DialogProgramArguments(const char* message, const char* caption) {
  return {"-center",  "-title",      caption ? caption : "",
          "-default", kDialogButton, WrapMessageText(message ? message : "", kDialogTextWidth)};
}

MessageWindowHooks DefaultMessageWindowHooks() {
  MessageWindowHooks hooks = {};
  hooks.ShowInWindow = RunDialogProgram;
  return hooks;
}

void HookTableDefaults<MessageWindowHooks>::FillNullSlots(MessageWindowHooks& hooks) {
  if (!hooks.ShowInWindow) hooks.ShowInWindow = RunDialogProgram;
}
