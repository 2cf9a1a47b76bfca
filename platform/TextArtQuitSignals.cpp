#include "platform/TextArtQuitSignals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/QuitSignals.h"
#include "platform/QuitWatchdog.h"

void TextArtQuitSignals::NoteBeforeStart() {
  interruptDefault_ = QuitSignals::EndsOrQuits(SIGINT);
  terminateDefault_ = QuitSignals::EndsOrQuits(SIGTERM);
  hangUpDefault_ = QuitSignals::EndsOrQuits(SIGHUP);
  terminalNoted_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &terminal_) == 0;
}

void TextArtQuitSignals::TakeBack() {
  if (interruptDefault_) QuitSignals::Catch(SIGINT);
  if (terminateDefault_) QuitSignals::Catch(SIGTERM);
  if (hangUpDefault_) QuitSignals::Catch(SIGHUP);
  // Should the process end without SDL's shut-down, the terminal still goes
  // back to how it was.
  if (terminalNoted_) QuitWatchdog::NoteTerminal(STDIN_FILENO, terminal_);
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
