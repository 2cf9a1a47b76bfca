// The message window's wait for the dialog program ends when the program
// ends, also in a player started with SIGCHLD ignored (a setting children
// inherit), where the system reaps the program itself. Each case runs in a
// process of its own, so that a wait that never ends fails by the timeout.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/windows/MessageWindowHooks.h"

namespace {

constexpr int kShown = 10;
constexpr int kNotShown = 11;
constexpr int kTimedOut = -1;

// Shows a message through the default hook in a child process whose SIGCHLD
// disposition is `disposition`, with a dialog program that exits at once.
// The child's exit code, or kTimedOut when it had not ended after the time.
int ShowInChild(void (*disposition)(int), std::chrono::seconds limit) {
  pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    signal(SIGCHLD, disposition);
    setenv(kDialogProgramVariable, "true", 1);
    bool shown = DefaultMessageWindowHooks().ShowInWindow("The game data is damaged.", "Error");
    _exit(shown ? kShown : kNotShown);
  }
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > limit) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return kTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(MessageWindowWait, EndsWhenTheDialogProgramEnds) {
  const struct {
    const char* what;
    void (*disposition)(int);
  } cases[] = {
      {"SIGCHLD as the system sets it", SIG_DFL},
      {"SIGCHLD ignored", SIG_IGN},
  };
  for (const auto& c : cases) {
    // The dialog program exits at once; the limit is for a busy machine.
    EXPECT_EQ(ShowInChild(c.disposition, std::chrono::seconds(10)), kShown) << c.what;
  }
}

}  // namespace
