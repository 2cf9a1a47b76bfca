// player-handheld: the game player for the handheld (320 x 240 x 16, its
// buttons, and the hand-back to the device's menu program on every exit).
#include "foundation/LibraryAllocators.h"
#include "game/InterpreterHostHooks.h"
#include "game/PlayerStartup.h"
#include "platform/DeviceMenuHooks.h"
#include "platform/PlatformHooks.h"
#include "script/ScriptBridge.h"

int main(int argc, char** argv) {
  // A quit from the first moment: a signal before SDL sets up its own would
  // end the process by its default action, without the menu program.
  CatchQuitsFromTheStart(true);
  // The media libraries allocate through the memory policy from their first
  // call on (SDL_Init included).
  BindLibraryAllocators();
  InstallHandheldPlatformHooks(HandDeviceToMenu);
  InstallHandheldInterpreterSettings();
  InstallScriptBridge();
  return PlayerMain(argc, argv, HandheldPlayerVariant());
}
