// Starts the player on a game file in the current directory as the player's
// own start-up does, for the benchmarks that time a whole game's phases.
#ifndef TVK_BENCH_STARTGAMEFILE_H
#define TVK_BENCH_STARTGAMEFILE_H

#include <string>

#include "foundation/GameFilePath.h"
#include "foundation/tvkString.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/PlayerStartup.h"

// Starts the player and opens the game; false (the player shut down again)
// when the game does not open. The caller's virtual clock must be set.
inline bool StartGameFile(const std::string& fileName) {
  InitPlayer();
  GameControl* controller = TheGameControl();
  tvkString directory(".");
  controller->SetStartDirectory(directory);
  SetGameStartDirectory(directory.GetCharBuf());
  tvkString name(fileName.c_str());
  if (!controller->OpenGame(name)) {
    ShutdownPlayer();
    return false;
  }
  FinishStartup(fileName.c_str(), 0);
  ResetMainLoop();
  return true;
}

#endif
