// Least versions of the game-stream reader and of entering play, until the
// loading code lands: the stream is accepted without being read, and play is
// entered by setting the game mode.
#include "game/GameControl.h"

bool GameControl::LoadGame(tvkRWops* stream, bool appending, uint32_t base) {
  if (!appending) ClearGame();
  gameStream = stream;
  return stream != nullptr;
}

bool GameControl::SetGameMode(bool enter, bool) {
  gameMode = enter ? 1 : 0;
  return true;
}

void GameControl::SetGameIcon() {}
