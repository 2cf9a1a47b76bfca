#include "platform/TextArtQuitSignals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/PendingQuit.h"

namespace {

void NoteQuitSignal(int) { PendingQuit::Raise(); }

bool EndsByDefault(int signalNumber) {
  struct sigaction current = {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

void CatchQuitSignal(int signalNumber) {
  struct sigaction action = {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void TextArtQuitSignals::NoteBeforeStart() {
  interruptDefault_ = EndsByDefault(SIGINT);
  terminateDefault_ = EndsByDefault(SIGTERM);
  terminalNoted_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &terminal_) == 0;
}

void TextArtQuitSignals::TakeBack() {
  if (interruptDefault_) CatchQuitSignal(SIGINT);
  if (terminateDefault_) CatchQuitSignal(SIGTERM);
  termios now = {};
  if (!terminalNoted_ || !(terminal_.c_lflag & ISIG) || tcgetattr(STDIN_FILENO, &now) != 0) return;
  // Only the interrupt key: the other keys that signal (quit, suspend) stay
  // keys, as the library has them, and so do the rest of its settings.
  if (!(now.c_lflag & ISIG)) {
    now.c_lflag |= ISIG;
    now.c_cc[VQUIT] = _POSIX_VDISABLE;
    now.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  now.c_cc[VINTR] = terminal_.c_cc[VINTR];
  tcsetattr(STDIN_FILENO, TCSANOW, &now);
}

TextArtQuitSignals& TheTextArtQuitSignals() {
  static TextArtQuitSignals signals;
  return signals;
}
