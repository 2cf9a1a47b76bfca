#include "platform/OversizeFileWrites.h"

#include <signal.h>

namespace {

void DropFileSizeSignal(int) {}

}  // namespace

void OversizeFileWrites::FailInsteadOfEnding() {
  struct sigaction current = {};
  if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action = {};
  action.sa_handler = DropFileSizeSignal;
  sigemptyset(&action.sa_mask);
  // The host sends it to the writing thread, inside the write that fails
  // anyway; nothing else is to be cut short.
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}
