#include "platform/DeviceMenuHooks.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/tvkLog.h"

namespace {

sigset_t gIgnoredAtStart;
bool gSignalsNoted = false;

// Only what a signal handler may do: the watchdog's thread calls it while
// the main thread may hold any lock.
void GiveSignalsBackForTheMenu() {
  for (int signalNumber = 1; gSignalsNoted && signalNumber < NSIG; ++signalNumber) {
    struct sigaction now = {};
    if (sigaction(signalNumber, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) continue;
    if (sigismember(&gIgnoredAtStart, signalNumber) == 1) continue;
    struct sigaction initial = {};
    initial.sa_handler = SIG_DFL;
    sigemptyset(&initial.sa_mask);
    sigaction(signalNumber, &initial, nullptr);
  }
  // A signal that came while blocked is taken here, by the player's
  // handler, rather than kept pending for the menu program.
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

// Changes into the program's directory (the menu expects to start there) and
// replaces the process with it. A relative name is relative to the folder the
// player was started in: once in the program's directory, it is started by
// its file name there.
void ExecMenuProgram() {
  const char* program = std::getenv(kDeviceMenuVariable);
  if (!program || !*program) return;
  std::string path(program);
  std::string started = path;
  std::string::size_type slash = path.rfind('/');
  if (slash != std::string::npos) {
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    if (chdir(directory.c_str()) == 0) {
      if (path[0] != '/') started = "./" + path.substr(slash + 1);
    } else {
      tvkLog(TVK_LOG_WARNING, "GAME", "cannot enter the menu directory %s: %s", directory.c_str(),
             strerror(errno));
    }
  }
  // The menu program replaces the process, whose exit never comes: what the
  // log counted is said now.
  tvkLogSayCounted();
  GiveSignalsBackForTheMenu();
  execl(started.c_str(), started.c_str(), static_cast<char*>(nullptr));
  int reason = errno;
  tvkLog(TVK_LOG_ERROR, "GAME", "cannot start the menu program %s: %s", path.c_str(),
         strerror(reason));
}

// The menu program PrepareMenuProgram found: the folder to change into (an
// absolute path) and the name to start there; empty when there is none.
char gPreparedFolder[PATH_MAX];
char gPreparedProgram[PATH_MAX];

}  // namespace

void PrepareMenuProgram() {
  gPreparedFolder[0] = '\0';
  gPreparedProgram[0] = '\0';
  const char* program = std::getenv(kDeviceMenuVariable);
  if (!program || !*program) return;
  std::string path(program);
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char absolute[PATH_MAX];
  if (!realpath(folder.c_str(), absolute)) return;
  std::string started = slash == std::string::npos ? path : "./" + path.substr(slash + 1);
  if (std::strlen(absolute) >= sizeof gPreparedFolder || started.size() >= sizeof gPreparedProgram) return;
  std::strcpy(gPreparedFolder, absolute);
  std::strcpy(gPreparedProgram, started.c_str());
}

void StartPreparedMenuProgram() {
  if (!gPreparedProgram[0] || chdir(gPreparedFolder) != 0) return;
  GiveSignalsBackForTheMenu();
  execl(gPreparedProgram, gPreparedProgram, static_cast<char*>(nullptr));
}

void NoteSignalsAtStart() {
  sigemptyset(&gIgnoredAtStart);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    struct sigaction action = {};
    if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
      sigaddset(&gIgnoredAtStart, signalNumber);
  }
  gSignalsNoted = true;
}

DeviceMenuHooks DefaultDeviceMenuHooks() {
  DeviceMenuHooks hooks = {};
  hooks.ReturnToMenu = ExecMenuProgram;
  return hooks;
}

void HookTableDefaults<DeviceMenuHooks>::FillNullSlots(DeviceMenuHooks& hooks) {
  if (!hooks.ReturnToMenu) hooks.ReturnToMenu = ExecMenuProgram;
}

void HandDeviceToMenu() { CurrentDeviceMenuHooks().ReturnToMenu(); }
