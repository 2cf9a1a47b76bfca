#include "platform/windows/MessageWindowHooks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tvkLog.h"
#include "platform/windows/ProgramSearch.h"

namespace {

bool RunDialogProgram(const char* message, const char* caption) {
  const char* named = std::getenv(kDialogProgramVariable);
  if (named && !*named) return false;
  std::string program = FindProgramOnPath(named ? named : kDefaultDialogProgram);
  if (program.empty()) return false;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execl(program.c_str(), program.c_str(), "-center", "-title", caption ? caption : "", message ? message : "",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  bool shown = WIFEXITED(status) && WEXITSTATUS(status) != 127;
  if (!shown) tvkLog(TVK_LOG_INFO, "GAME", "the dialog program %s did not show the message", program.c_str());
  return shown;
}

}  // namespace

MessageWindowHooks DefaultMessageWindowHooks() {
  MessageWindowHooks hooks = {};
  hooks.ShowInWindow = RunDialogProgram;
  return hooks;
}

void HookTableDefaults<MessageWindowHooks>::FillNullSlots(MessageWindowHooks& hooks) {
  if (!hooks.ShowInWindow) hooks.ShowInWindow = RunDialogProgram;
}
