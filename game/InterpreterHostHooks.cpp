// The player's hooks in the script interpreter (see InterpreterHostHooks.h).
#include "game/InterpreterHostHooks.h"

#include <SDL/SDL.h>

#include "game/EventIntake.h"
#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "interpreter/script_embedding.h"
#include "platform/PendingQuit.h"

namespace {

int GameModeForScriptMemory() { return InGameModeNow() ? 1 : 0; }

// Every queued key press or quit is looked at: SDL 1.2's queue holds one
// event fewer than its 128 places.
constexpr int kKeyPressesLooked = 128;

// A queued Esc press that the game would take as its end (the game lets Esc
// quit). The events stay queued.
bool QuittingKeyPressQueued() {
  GameControl* controller = TheGameControl();
  if (!controller) return false;
  SDL_Event presses[kKeyPressesLooked];
  int count = SDL_PeepEvents(presses, kKeyPressesLooked, SDL_PEEKEVENT, SDL_KEYDOWNMASK);
  for (int i = 0; i < count; ++i) {
    if (controller->QuitsOnKeyPress(presses[i].key.keysym.sym)) return true;
  }
  return false;
}

// A queued quit that the game did not post. The game's own waits for the
// main loop: the script that asked goes on to its end.
bool QuitFromOutsideQueued() {
  SDL_Event quits[kKeyPressesLooked];
  int count = SDL_PeepEvents(quits, kKeyPressesLooked, SDL_PEEKEVENT, SDL_QUITMASK);
  for (int i = 0; i < count; ++i) {
    if (!PendingQuit::IsGamesQuit(quits[i])) return true;
  }
  return false;
}

}  // namespace

int PlayerQuitPending() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  // A quit from outside is pending whether or not the queue had room for
  // it, and is known without pumping: under a flood of input a pump takes
  // as long as the window system keeps sending.
  if (PendingQuit::IsRaised()) return 1;
  // As the main loop pumps: the handheld's buttons are its keys.
  EventIntake::Pump();
  TheHandheldButtons().Poll();
  if (PendingQuit::IsRaised()) return 1;
  if (QuitFromOutsideQueued()) return 1;
  return QuittingKeyPressQueued() ? 1 : 0;
}

void InstallInterpreterHostHooks() {
  interp_set_game_mode_query(GameModeForScriptMemory);
  interp_set_stop_poll(PlayerQuitPending);
}

void InstallHandheldInterpreterSettings() {
  interp_use_handheld_stdio();
  interp_end_program_when_memory_exhausted();
}
