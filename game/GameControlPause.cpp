// Pause and suspension: both stop the game clock; a suspended game also
// forgets what is held, and its keys are released on resume.
#include <cstring>
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"

void GameControl::PauseGame(bool on) {
  if (on) {
    if (paused) return;
    PauseGameClock();
    paused = 1;
    return;
  }
  if (suspended || !paused) return;
  ResumeGameClock();
  paused = 0;
}

void GameControl::SuspendGame(bool on) {
  if (on) {
    if (suspended) return;
    PauseGameClock();
    suspended = 1;
    keyHistory.Clear();
    return;
  }
  if (!suspended) return;
  if (!paused) ResumeGameClock();
  suspended = 0;
  // Actors see every held key released.
  GlMapIterator<SDLKey, char, GlNumberHash<SDLKey> > it(keysDown);
  for (it.Begin(); !it.Done(); it.Next()) {
    SDL_Event release;
    std::memset(&release, 0, sizeof release);  // every byte: {} zeroes only the type
    release.type = SDL_KEYUP;
    release.key.type = SDL_KEYUP;
    release.key.state = SDL_RELEASED;
    release.key.keysym.sym = it.Key();
    if (SDL_PushEvent(&release) != 0) tvkLog(TVK_LOG_WARNING, "GAME", "release of key %d lost: the event queue is full", it.Key());
  }
  keysDown.Clear();
  keyHistory.Clear();
}
