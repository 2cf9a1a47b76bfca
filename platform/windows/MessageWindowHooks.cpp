#include "platform/windows/MessageWindowHooks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tvkLog.h"
#include "platform/windows/ProgramSearch.h"

namespace {

constexpr const char* kDialogButton = "okay";

// Appends one line of text (no line break in it), broken at blanks.
void WrapLine(const std::string& line, size_t width, std::string& out) {
  size_t column = 0;
  size_t start = 0;
  for (bool first = true;; first = false) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    if (!first && column + 1 + word.size() > width) {
      out += '\n';
      column = 0;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    // Only a word longer than a whole line gets here with something left:
    // a path is split after a slash where it can be.
    while (word.size() > width - column) {
      size_t cut = word.rfind('/', width - column - 1);
      cut = (cut == std::string::npos || cut == 0) ? width - column : cut + 1;
      out += word.substr(0, cut) + '\n';
      word.erase(0, cut);
      column = 0;
    }
    out += word;
    column += word.size();
    if (end == line.size()) return;
    start = end + 1;
  }
}

bool RunDialogProgram(const char* message, const char* caption) {
  const char* named = std::getenv(kDialogProgramVariable);
  if (named && !*named) return false;
  std::string program = FindProgramOnPath(named ? named : kDefaultDialogProgram);
  if (program.empty()) return false;
  std::vector<std::string> arguments = DialogProgramArguments(message, caption);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // With SIGCHLD ignored (a setting the player inherits) the system reaps the
  // program itself and the wait fails at once: it ran and ended, and its
  // status is lost.
  if (waited < 0) return true;
  bool shown = WIFEXITED(status) && WEXITSTATUS(status) != 127;
  if (!shown) tvkLog(TVK_LOG_INFO, "GAME", "the dialog program %s did not show the message", program.c_str());
  return shown;
}

}  // namespace

std::string WrapMessageText(const std::string& text, size_t width) {
  if (width == 0) return text;
  std::string wrapped;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    WrapLine(text.substr(start, end - start), width, wrapped);
    if (end == text.size()) return wrapped;
    wrapped += '\n';
    start = end + 1;
  }
}

std::vector<std::string> DialogProgramArguments(const char* message, const char* caption) {
  return {"-center",  "-title",      caption ? caption : "",
          "-default", kDialogButton, WrapMessageText(message ? message : "", kDialogTextWidth)};
}

MessageWindowHooks DefaultMessageWindowHooks() {
  MessageWindowHooks hooks = {};
  hooks.ShowInWindow = RunDialogProgram;
  return hooks;
}

void HookTableDefaults<MessageWindowHooks>::FillNullSlots(MessageWindowHooks& hooks) {
  if (!hooks.ShowInWindow) hooks.ShowInWindow = RunDialogProgram;
}
