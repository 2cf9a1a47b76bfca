#include "platform/X11ServerLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

#include "platform/QuitWatchdog.h"

namespace {

XIOErrorHandler gXlibHandler = nullptr;
std::atomic<bool> gLost(false);

// Xlib calls it once a connection is found broken, and ends the process
// should it return.
int EndAsAQuit(Display* display) {
  // A second connection found broken while the first loss ends the process
  // (on another thread, or in an exit handler): that end goes on, and the
  // watchdog bounds it.
  if (gLost.exchange(true)) {
    for (;;) pause();
  }
  QuitWatchdog::NoteExitCode(X11ServerLoss::kExitCode);
  QuitWatchdog::Arm();
  return gXlibHandler ? gXlibHandler(display) : 0;
}

}  // namespace

void X11ServerLoss::Install() {
  XIOErrorHandler previous = XSetIOErrorHandler(EndAsAQuit);
  if (previous != EndAsAQuit) gXlibHandler = previous;
}

bool X11ServerLoss::Happened() { return gLost.load(); }
