// Opening a game: the candidate files, the container's trailer, the vault at
// the data start, the game stream at the vault's continue position, play,
// and the embedded files (registered last, so that nothing the loading opens
// by name is taken from the container by mistake).
#include <SDL/SDL.h>

#include <cstdio>
#include <string>

#include "actors/Actor.h"
#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/FileUtils.h"
#include "foundation/GameFilePath.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "game/GameDataContainer.h"
#include "platform/tvkLog.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

namespace {

// The first candidate that opens, or null with the tried names in SDL's
// error text (a user who sees it knows where to put the game).
tvkRWops* OpenFirstCandidate(tvkString candidates[kGameDataCandidateCount]) {
  std::string tried;
  for (int i = 0; i < kGameDataCandidateCount; ++i) {
    bool triedAlready = false;
    for (int j = 0; j < i; ++j) triedAlready = triedAlready || candidates[j] == candidates[i];
    if (triedAlready) continue;
    tvkRWops* stream = OpenFileUnchecked(candidates[i].GetCharBuf(), "rb");
    SDL_ClearError();
    if (stream) return stream;
    tried += (tried.empty() ? "" : ", ") + std::string(candidates[i].GetCharBuf());
  }
  tvkLog(TVK_LOG_ERROR, "GAME", "no game data found; tried %s", tried.c_str());
  SDL_SetError("No game to play: none of these files opens: %s", tried.c_str());
  return nullptr;
}

bool RefuseWithReason(const char* reason) {
  tvkLog(TVK_LOG_ERROR, "GAME", "game data refused: %s", reason);
  SDL_SetError("%s", reason);
  return false;
}

// The reason a loader left, or a general one when it left none.
bool RefuseKeepingReason(const char* general) {
  const char* reason = SDL_GetError();
  return RefuseWithReason(reason && *reason ? std::string(reason).c_str() : general);
}

}  // namespace

bool GameControl::OpenGame(tvkString& path) {
  SDL_ClearError();
  tvkString candidates[kGameDataCandidateCount];
  MakeGameDataCandidates(path, startDirectory, candidates);
  SetGameStartDirectory(startDirectory.GetCharBuf());
  tvkRWops* file = OpenFirstCandidate(candidates);
  if (!file) return false;

  SetGameFileVersion(0);
  ContainerTrailer trailer;
  bool found = false;
  if (!FindContainerTrailer(file, &trailer, &found)) {
    tvkRWclose(file);
    if (!found) return RefuseWithReason("The file holds no game data: its \"TVKX\" trailer is missing");
    return false;
  }
  standalone = 1;
  SetStandaloneGame(true);

  KrStage* engine = KrStage::Engine();
  if (!engine || tvkRWseek(file, int(trailer.dataStart), SEEK_SET) < 0 ||
      !engine->Vault()->LoadFile(file, false)) {
    tvkRWclose(file);
    return RefuseKeepingReason("The game's resources are damaged");
  }
  // From here on the vault owns the file (it reads resources on demand).
  SDL_ClearError();
  uint32_t base = uint32_t(tvkRWtell(file));
  if (!LoadGame(file, false, base)) return RefuseKeepingReason("The game stream is damaged");
  if (!SetGameMode(true, false)) return RefuseKeepingReason("The game cannot enter play");
  SetGameIcon();
  SDL_ClearError();
  return RegisterContainerFiles(file, trailer.filesBase, trailer.tableStart);
}

bool GameControl::RegisterContainerFiles(tvkRWops* file, uint32_t filesBase, uint32_t tableStart) {
  stEmbeddedFile* head = nullptr;
  if (tvkRWseek(file, int(tableStart), SEEK_SET) < 0 || !ReadEmbeddedFileTable(file, &head)) {
    return RefuseWithReason("The game's file table is damaged");
  }
  if (!head) {
    // Nothing of an earlier container may still answer for names.
    FreeEmbeddedFiles();
    embeddedFiles = nullptr;
    return true;
  }
  embeddedFiles = head;
  RegisterEmbeddedFiles(file, filesBase, head);
  return true;
}

void GameControl::ResetAfterLoadError() {
  ClearGame();
  gameStream = nullptr;
  gameFileVersion = 0;
  SetGameFileVersion(0);
  // A fresh view, so that the editor-less player still has a screen actor.
  new Actor(Actor::ViewName(), nullptr, kActorView, 0, 0, false, nullptr, false, -1);
}
