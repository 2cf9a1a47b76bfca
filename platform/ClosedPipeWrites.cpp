#include "platform/ClosedPipeWrites.h"

#include <signal.h>

namespace {

void DropClosedPipeSignal(int) {}

}  // namespace

void ClosedPipeWrites::FailInsteadOfEnding() {
  struct sigaction current = {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action = {};
  action.sa_handler = DropClosedPipeSignal;
  sigemptyset(&action.sa_mask);
  // Only the writing thread gets the signal, inside the write that fails
  // anyway; nothing else is to be cut short.
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}
