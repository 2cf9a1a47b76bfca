// What the process-ending paths ask of the platform: closing audio and the
// media library, handing the handheld back to its menu program, telling the
// user about a fatal error, and ending the process. Both players are built
// from the same libraries, so the handheld and desktop behaviours are chosen
// at run time: the player's main installs its table (InstallHandheldPlatform
// Hooks or InstallDesktopPlatformHooks), and tests install observing entries
// through ScopedPlatformHooks.
//
// Also here: the process-wide running and shutting-down flags, which the
// start-up code owns and the memory policy consults, and the main-thread test
// that keeps the audio shutdown off every other thread.
#ifndef TVK_PLATFORM_PLATFORMHOOKS_H
#define TVK_PLATFORM_PLATFORMHOOKS_H

#include <cstddef>

#include "platform/HookTable.h"

struct PlatformHooks {
  // Stops the audio device and its callback thread. Called on the main thread
  // only (from the audio thread it would wait for itself). Null means the
  // mixer's own Mix_CloseAudio, which the memory policy calls itself (this
  // layer does not link the mixer).
  void (*CloseAudio)();
  // Shuts the media library down (SDL_Quit by default). Main thread only.
  // Null skips the step.
  void (*QuitMedia)();
  // Hands the device back to its menu program; returns only when that fails.
  // Null (the desktop and the default) skips the step.
  void (*ReturnToDeviceMenu)();
  // Tells the user about a fatal error. The handheld prints "caption:
  // message" on standard output; the desktop shows a message box with the
  // error icon. Never null.
  void (*ShowFatalError)(const char* message, const char* caption);
  // Ends the process with the code. The default runs the exit handlers on the
  // main thread and ends at once from any other thread (the main thread may
  // still be using what the handlers destroy). In the players it never
  // returns; a test may install one that returns. Never null.
  void (*ExitProcess)(int code);
  // Upper bound of the memory held as purgeable blocks, in bytes; 0 means no
  // bound (the desktop). The handheld has 4 MB.
  size_t purgeableMemoryCap;
};

// The handheld's purgeable-memory cap.
constexpr size_t kHandheldPurgeableMemoryCap = 0x400000;

// The built-in defaults: mixer close, SDL_Quit, no device menu, the message
// on standard error, the default exit, no purgeable cap.
PlatformHooks DefaultPlatformHooks();

// The table starts as the defaults; null ShowFatalError or ExitProcess
// entries of a table given to Set keep the default behaviour for that call.
template <>
struct HookTableDefaults<PlatformHooks> {
  static PlatformHooks Initial() { return DefaultPlatformHooks(); }
  static void FillNullSlots(PlatformHooks& hooks);
};

// The hooks in use: the default entries until a table is installed.
inline const PlatformHooks& CurrentPlatformHooks() { return HookTable<PlatformHooks>::Current(); }

// Replaces the whole table (see the null-entry rule above); returns the
// previous one.
inline PlatformHooks SetPlatformHooks(const PlatformHooks& hooks) { return HookTable<PlatformHooks>::Set(hooks); }

// The handheld player's table: messages on standard output, the given menu
// return, the 4 MB purgeable cap. Defined in platform/handheld.
void InstallHandheldPlatformHooks(void (*returnToDeviceMenu)());

// The desktop player's table: message boxes, no menu, no purgeable cap.
// Defined in platform/windows.
void InstallDesktopPlatformHooks();

// Installs a table for the life of the object and puts the previous one
// back on destruction (tests use it to observe the process-ending calls).
using ScopedPlatformHooks = HookTable<PlatformHooks>::Scoped;

// The running flag (initially set): cleared when the player returns normally
// and by the out-of-memory exit; while set, the exit hook reports an
// unexpected end.
bool IsPlayerRunning();
void SetPlayerRunning(bool running);

// The shutting-down flag (initially clear): set first thing by the orderly
// shutdown; while set, failed allocations are no longer retried.
bool IsShuttingDown();
void SetShuttingDown(bool shuttingDown);

// True on the thread that ran the static initialisers (the main thread).
bool IsMainThread();

// The default ExitProcess entry, for tables that wrap it.
void DefaultExitProcess(int code);

#endif
