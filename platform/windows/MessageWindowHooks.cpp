#include "platform/windows/MessageWindowHooks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tvkLog.h"

namespace {

// The program's path: as given when it holds a '/', else the first
// executable of that name on the search path; empty when there is none.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* searchPath = std::getenv("PATH");
  std::string directories = searchPath ? searchPath : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

bool RunDialogProgram(const char* message, const char* caption) {
  const char* named = std::getenv(kDialogProgramVariable);
  if (named && !*named) return false;
  std::string program = FindProgram(named ? named : kDefaultDialogProgram);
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

MessageWindowHooks& Installed() {
  static MessageWindowHooks hooks = DefaultMessageWindowHooks();
  return hooks;
}

}  // namespace

MessageWindowHooks DefaultMessageWindowHooks() {
  MessageWindowHooks hooks = {};
  hooks.ShowInWindow = RunDialogProgram;
  return hooks;
}

const MessageWindowHooks& CurrentMessageWindowHooks() { return Installed(); }

void SetMessageWindowHooks(const MessageWindowHooks& hooks) {
  Installed() = hooks;
  if (!Installed().ShowInWindow) Installed().ShowInWindow = RunDialogProgram;
}
