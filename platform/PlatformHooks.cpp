#include "platform/PlatformHooks.h"

#include <SDL/SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/tvkLog.h"

// Weak, so that a program linking no media library (the script runner)
// needs none for this default alone; where the library is linked (the
// player) the call is the library's.
#pragma weak SDL_Quit

namespace {

void QuitSdl() {
  if (SDL_Quit) SDL_Quit();
}

// Never waits for standard error's reader (see tvkWriteMessage).
void PrintFatalErrorToStderr(const char* message, const char* caption) {
  tvkWriteMessage(STDERR_FILENO, caption, ": ", message, "\n");
}

std::atomic<bool> gRunning{true};
std::atomic<bool> gShuttingDown{false};

// The first caller fixes the main thread; the initialiser below makes that
// happen during static initialisation, which runs on the thread that later
// runs main.
pthread_t MainThread() {
  static const pthread_t mainThread = pthread_self();
  return mainThread;
}
const bool gMainThreadKnown = (MainThread(), true);

}  // namespace

void DefaultExitProcess(int code) {
  if (IsMainThread()) std::exit(code);
  // From another thread the exit handlers would destroy what the main thread
  // is still using (and could wait on it); flush what was printed and end.
  std::fflush(nullptr);
  _exit(code);
}

PlatformHooks DefaultPlatformHooks() {
  PlatformHooks hooks = {};
  hooks.CloseAudio = nullptr;
  hooks.QuitMedia = QuitSdl;
  hooks.ReturnToDeviceMenu = nullptr;
  hooks.ShowFatalError = PrintFatalErrorToStderr;
  hooks.ExitProcess = DefaultExitProcess;
  hooks.purgeableMemoryCap = 0;
  return hooks;
}

void HookTableDefaults<PlatformHooks>::FillNullSlots(PlatformHooks& hooks) {
  if (!hooks.ShowFatalError) hooks.ShowFatalError = PrintFatalErrorToStderr;
  if (!hooks.ExitProcess) hooks.ExitProcess = DefaultExitProcess;
}

bool IsPlayerRunning() { return gRunning.load(); }
void SetPlayerRunning(bool running) { gRunning.store(running); }
bool IsShuttingDown() { return gShuttingDown.load(); }
void SetShuttingDown(bool shuttingDown) { gShuttingDown.store(shuttingDown); }

bool IsMainThread() { return pthread_equal(pthread_self(), MainThread()) != 0; }
