// After a failed load.
//
// Least version until start-up and the game-data container are built: the
// game is cleared and the stream forgotten; no fresh view actor is made.
#include "foundation/ReadingSettings.h"
#include "game/GameControl.h"

void GameControl::ResetAfterLoadError() {
  ClearGame();
  gameStream = nullptr;
  gameFileVersion = 0;
  SetGameFileVersion(0);
}
