// The desktop player's process entry.
#include "platform/windows/DesktopEntry.h"

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/PlatformHooks.h"
#include "platform/X11ServerLoss.h"
#include "platform/tvkLog.h"
#include "platform/windows/CommandLine.h"

namespace {

// A start-up that could not run the player is a failure, not success.
constexpr int kStartupFailed = 1;

// SDL's shut-down at exit, but after the X server's loss, which ends the
// process through exit too: the shut-down would talk to the lost server.
void QuitSdlUnlessServerLost() {
  if (!X11ServerLoss::Happened()) SDL_Quit();
}

void RegisterExitHooksOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Run in reverse: SDL_Quit first, the streams last.
  std::atexit(FlushStdStreams);
  std::atexit(QuitSdlUnlessServerLost);
}

}  // namespace

void ShowStartupError(const char* title, const char* text) {
  tvkWriteMessage(STDERR_FILENO, title, ": ", text, "\n");
}

int ReportOutOfMemory() {
  ShowStartupError("Fatal Error", "Out of memory - aborting");
  return 0;
}

void FlushStdStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
}

int StartProgram(int argc, char** argv, PlayerBody body, void (*unexpectedExitHook)()) {
  if (SDL_Init(SDL_INIT_NOPARACHUTE) != 0) {
    ShowStartupError("WinMain() error", SDL_GetError());
    return kStartupFailed;
  }
  RegisterExitHooksOnce();
  if (unexpectedExitHook) std::atexit(unexpectedExitHook);
  const int code = body ? body(argc, argv) : 0;
  SetPlayerRunning(false);
  return code;
}

int DesktopMain(const char* commandLine, PlayerBody body, void (*unexpectedExitHook)()) {
  CommandLineArguments arguments(commandLine);
  return StartProgram(arguments.Count(), arguments.Vector(), body, unexpectedExitHook);
}
