// player-windows: the desktop game player (a resizable window, message boxes
// for fatal errors, no device menu).
#include <SDL/SDL.h>

#include "foundation/LibraryAllocators.h"
#include "foundation/WindowCaption.h"
#include "game/PlayerStartup.h"
#include "platform/windows/DesktopEntry.h"
#include "platform/windows/DesktopLayer.h"
#include "script/ScriptBridge.h"

namespace {

void SetCaption(const char* title, const char* icon) { SDL_WM_SetCaption(title, icon); }

// The player's main body under the desktop entry, which has started SDL
// and registered the exit hooks (OnUnexpectedExit among them).
int RunDesktopPlayer(int argc, char** argv) {
  PreparePlayer(DesktopPlayerVariant());
  return RunPlayer(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // A quit from the first moment: a signal before SDL sets up its own would
  // end the process by its default action.
  CatchQuitsFromTheStart(false);
  // The media libraries allocate through the memory policy from their first
  // call on (SDL_Init included).
  BindLibraryAllocators();
  // Message boxes, the OpenGL path and vertical-blank wait, background
  // music loading, the right-Shift fix and the window class.
  InstallDesktopLayer();
  InstallScriptBridge();
  InstallCaptionHook(SetCaption);
  return StartProgram(argc, argv, RunDesktopPlayer, OnUnexpectedExit);
}
