// Handing the handheld back to its menu program when the player ends. On the
// device the menu program replaces the player's process; on this machine the
// default runs the program named by an environment variable, and nothing
// when it is not set. Tests install an observing table.
#ifndef TVK_PLATFORM_DEVICEMENUHOOKS_H
#define TVK_PLATFORM_DEVICEMENUHOOKS_H

#include "platform/HookTable.h"

struct DeviceMenuHooks {
  // Starts the device's menu program in place of the player (changing into
  // its directory first). Called on the main thread on every exit path,
  // after audio and the media library were shut down. Returns only when no
  // program was started (none configured, or it failed to start). Never
  // null.
  void (*ReturnToMenu)();
};

// The handheld's menu program.
constexpr const char* kHandheldMenuProgram = "/usr/gp2x/gp2xmenu";
// Names the menu program to run on this machine.
constexpr const char* kDeviceMenuVariable = "TVK_DEVICE_MENU";

DeviceMenuHooks DefaultDeviceMenuHooks();

// The table starts as the defaults; a null ReturnToMenu of a table given to
// Set keeps the default.
template <>
struct HookTableDefaults<DeviceMenuHooks> {
  static DeviceMenuHooks Initial() { return DefaultDeviceMenuHooks(); }
  static void FillNullSlots(DeviceMenuHooks& hooks);
};

inline const DeviceMenuHooks& CurrentDeviceMenuHooks() { return HookTable<DeviceMenuHooks>::Current(); }
inline DeviceMenuHooks SetDeviceMenuHooks(const DeviceMenuHooks& hooks) {
  return HookTable<DeviceMenuHooks>::Set(hooks);
}

// Runs the installed ReturnToMenu; the handheld player hands this to
// InstallHandheldPlatformHooks so that every exit path goes through it.
void HandDeviceToMenu();

// For the quit watchdog's last-resort end (QuitWatchdog), which may not read
// the environment or allocate: PrepareMenuProgram looks up the menu program
// as the default ReturnToMenu does, now (main thread, at the start, in the
// folder the player started in), and StartPreparedMenuProgram starts that
// program in its folder doing only what a signal handler may. It returns
// only when there is none or it could not be started.
void PrepareMenuProgram();
void StartPreparedMenuProgram();

// The menu program starts as a program started afresh would, whichever
// thread starts it: with no signal blocked (the quit watchdog's thread
// blocks them all, a media library's threads block the usual ones) and
// every signal's action as the player found it (a caught one gets its
// default back from the exec, one the player came to ignore is given its
// default here). NoteSignalsAtStart notes which signals the player was
// started with ignored (a background job's SIGINT), which stay ignored; main
// thread, before any signal's action is changed. Without it, only the
// blocked signals are let through.
void NoteSignalsAtStart();

#endif
