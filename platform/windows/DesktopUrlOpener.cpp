#include "platform/windows/DesktopUrlOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/UrlOpenerHooks.h"
#include "platform/windows/ProgramSearch.h"

bool StartSystemUrlOpener(const char* address) {
  if (!address) return false;
  // Everything the child needs is prepared before the fork: after it, in a
  // process with other threads, only exec and _exit are safe.
  std::string opener = FindProgramOnPath(kUrlOpenerProgram);
  if (opener.empty()) return false;
  char* argv[] = {const_cast<char*>(kUrlOpenerProgram), const_cast<char*>(address), nullptr};
  pid_t intermediate = fork();
  if (intermediate < 0) return false;
  if (intermediate == 0) {
    // The intermediate process ends at once; the opener, orphaned, is
    // collected by the system, so the game neither waits nor leaves zombies.
    pid_t launched = fork();
    if (launched == 0) {
      execv(opener.c_str(), argv);
      _exit(127);
    }
    _exit(launched < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(intermediate, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void InstallDesktopUrlOpener() {
  UrlOpenerHooks hooks = {};
  hooks.OpenAddress = StartSystemUrlOpener;
  SetUrlOpenerHooks(hooks);
}
