// The player's hooks in the script interpreter (see InterpreterHostHooks.h).
#include "game/InterpreterHostHooks.h"

#include <SDL/SDL.h>

#include "game/GameControl.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"

namespace {

int GameModeForScriptMemory() { return InGameModeNow() ? 1 : 0; }

}  // namespace

int PlayerQuitPending() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  SDL_PumpEvents();
  SDL_Event event;
  return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0 ? 1 : 0;
}

void InstallInterpreterHostHooks() {
  set_tracked_game_mode_query(GameModeForScriptMemory);
  set_vm_stop_poll(PlayerQuitPending);
}

void InstallHandheldInterpreterSettings() {
  set_script_stdio_settings(handheld_stdio_settings);
  set_tracked_exhaustion_policy(tracked_exhaustion_ends_program);
}
