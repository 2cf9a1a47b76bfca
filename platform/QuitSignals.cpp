#include "platform/QuitSignals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/PendingQuit.h"
#include "platform/QuitWatchdog.h"

namespace {

void NoteQuitSignal(int) {
  PendingQuit::Raise();
  QuitWatchdog::Arm();
}

}  // namespace

void QuitSignals::Install() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current = {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) Catch(signalNumber);
  }
}

void QuitSignals::Catch(int signalNumber) {
  struct sigaction action = {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART, as SDL's own handler had none: a call that waits (a
  // script's `open` of a pipe) returns at the signal, and the quit is seen.
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

bool QuitSignals::EndsOrQuits(int signalNumber) {
  struct sigaction current = {};
  if (sigaction(signalNumber, nullptr, &current) != 0) return false;
  return current.sa_handler == SIG_DFL || current.sa_handler == NoteQuitSignal;
}
