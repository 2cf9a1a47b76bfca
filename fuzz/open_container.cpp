// Fuzz target: a whole game file opened by the player. The input is written
// as a game file and opened as start-up opens it: candidate names, trailer,
// vault at the data start, game stream at the vault's continue position,
// play, the embedded-file table; then a few frames run (regions load the
// actors) and play is left again. Nothing may crash, leak or hang, and a
// refusal leaves no file open and no half-registered table behind.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actors/Action.h"
#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFiles.h"
#include "fuzz/ScratchFolder.h"
#include "game/ScreenHooks.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/StartupHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"

namespace {

constexpr int kFrames = 3;

struct Player {
  std::string directory;
  KrStage* stage = nullptr;
  GameControl* controller = nullptr;
};

// Games may ask for any resolution; the dummy video driver would allocate
// and clear a screen of gigabytes. Screens beyond 2048 pixels a side are
// refused here (as a display without such a mode refuses them) so that each
// input stays fast.
SDL_Surface* OpenBoundedScreen(int width, int height, Uint32 flags) {
  if (width > 2048 || height > 2048) return nullptr;
  return SDL_SetVideoMode(width, height, 16, flags);
}

// Event tables nothing holds any more (the old layout reads them all at
// once); they would carry over into the next input.
void DeleteUnusedActions() {
  for (bool again = true; again;) {
    again = false;
    GlMapIterator<tvkString, Action*, GlStringHash> it(Action::GetActionMap());
    for (it.Begin(); !it.Done(); it.Next()) {
      if (it.Value()->GetReferenceCount() != 0) continue;
      delete it.Value();  // leaves the map, may release its parent
      again = true;
      break;
    }
  }
}

Player& ThePlayer() {
  static Player player;
  if (player.controller) return player;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  tvkLogSetShownLevel(TVK_LOG_ERROR);
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  // The game file, and whatever files the game writes, go there.
  player.directory = fuzz::ScratchFolder::Path("tvk_fuzz_container_");
  player.stage = new KrStage(SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE));
  InstallStartupHooks(false);
  SetScreenHooks(ScreenHooks{OpenBoundedScreen});
  player.controller = new GameControl;
  player.controller->CreateAxis();
  return player;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Player& player = ThePlayer();
  std::string path = player.directory + "/game.dat";
  FILE* file = player.directory.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  GameControl& controller = *player.controller;
  controller.SetStartDirectory(tvkString(player.directory.c_str()));
  tvkString name("game");
  if (controller.OpenGame(name)) {
    SDL_Event frame = {};
    frame.type = kFrameEvent;
    for (int i = 0; i < kFrames; ++i) controller.HandleEvent(frame);
  }
  // What a load-game event does before opening the next game.
  controller.gameStream = nullptr;
  controller.SetGameMode(false, false);
  controller.ClearGame();
  controller.DeleteAllActorsButTheAxis();
  DeleteUnusedActions();
  player.stage->ResetVault();
  FreeEmbeddedFiles();
  controller.embeddedFiles = nullptr;
  controller.standalone = 0;
  SetStandaloneGame(false);
  return 0;
}
