// Opening a game: the candidate files, the container's trailer, the vault at
// the data start, the game stream at the vault's continue position, play,
// and the embedded files (registered last, so that nothing the loading opens
// by name is taken from the container by mistake).
#include <SDL/SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "actors/Actor.h"
#include "actors/LoadStopPoll.h"
#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/FilePaths.h"
#include "foundation/GameFilePath.h"
#include "foundation/LoadStop.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamSeek.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "game/GameDataContainer.h"
#include "platform/tvkLog.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

namespace {

// The tables of the container (the resource index, the embedded files) stop
// being read once a quit request ends the game: a table of millions of
// entries would otherwise hold the quit for seconds.
class QuitStopsLoad : public LoadStop {
 public:
  bool Requested() override { return poll_.QuitRequested(); }

 private:
  LoadStopPoll poll_;
};

// A candidate that exists on disk but is no regular file (a folder, a FIFO,
// a device) is passed over: opening a FIFO would block the player, and a
// folder "opens" as an empty file.
bool IsOnDiskButNotRegular(tvkString& candidate) {
  std::string normalized(candidate.length + 1, '\0');
  NormalizePath(candidate.GetCharBuf(), &normalized[0]);
  struct stat status;
  return stat(normalized.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The first candidate that opens (its index in *opened), or null with every
// tried name and why it failed as the reason (a user who sees it knows where
// to put the game). *passedOver lists the candidates tried before the one
// that opened.
tvkRWops* OpenFirstCandidate(tvkString candidates[kGameDataCandidateCount], int* opened, std::string* passedOver) {
  std::string tried;
  for (int i = 0; i < kGameDataCandidateCount; ++i) {
    bool triedAlready = false;
    for (int j = 0; j < i; ++j) triedAlready = triedAlready || candidates[j] == candidates[i];
    if (triedAlready) continue;
    bool notRegular = IsOnDiskButNotRegular(candidates[i]);
    tvkRWops* stream = notRegular ? nullptr : OpenFileUnchecked(candidates[i].GetCharBuf(), "rb");
    SDL_ClearError();
    *opened = i;
    if (stream) {
      *passedOver = tried;
      return stream;
    }
    tried += (tried.empty() ? "" : ", ") + std::string(candidates[i].GetCharBuf()) +
             (notRegular ? " (not a regular file)" : " (not found)");
  }
  RefuseGameData(("No game to play: none of these files opens: " + tried).c_str());
  return nullptr;
}

// The player's own refusals name the game ("The game data is damaged: ...",
// "This game needs a newer player: ..."): complete with their prefix, they
// would only be said twice behind the general one.
bool IsOwnRefusal(const std::string& reason) {
  return reason.rfind("The game ", 0) == 0 || reason.rfind("This game ", 0) == 0;
}

// The reason a reader left in SDL's error text: the player's own as it is,
// another (SDL's) after the general reason, which stands alone without one.
bool RefuseKeepingReason(const char* general) {
  std::string reason = SDL_GetError();
  if (reason.empty()) return RefuseGameData(general);
  if (IsOwnRefusal(reason)) return RefuseGameData(reason.c_str());
  return RefuseGameData((std::string(general) + ": " + reason).c_str());
}

}  // namespace

void GameControl::SetStartDirectory(const tvkString& directory) {
  startDirectory = directory;
  tvkString copy(directory);
  SetGameStartDirectory(copy.GetCharBuf());
}

bool GameControl::OpenGame(tvkString& path) {
  SDL_ClearError();
  ClearGameOpenFailure();
  tvkString candidates[kGameDataCandidateCount];
  MakeGameDataCandidates(path, startDirectory, candidates);
  int opened = 0;
  std::string passedOver;
  tvkRWops* file = OpenFirstCandidate(candidates, &opened, &passedOver);
  if (!file) return false;

  SetGameFileVersion(0);
  if (IsTooLargeForGameData(file)) {
    tvkRWclose(file);
    return RefuseGameData(("The file " + std::string(candidates[opened].GetCharBuf()) +
                           " is too large to be a game file (2 GiB or more)").c_str());
  }
  ContainerTrailer trailer;
  bool found = false;
  if (!FindContainerTrailer(file, &trailer, &found)) {
    tvkRWclose(file);
    if (!found) {
      std::string tried = passedOver.empty() ? "" : "; tried before it: " + passedOver;
      return RefuseGameData(("The file " + std::string(candidates[opened].GetCharBuf()) +
                             " holds no game data (no \"TVKX\" trailer)" + tried).c_str());
    }
    return false;
  }
  standalone = 1;
  SetStandaloneGame(true);

  KrStage* engine = KrStage::Engine();
  SDL_ClearError();
  QuitStopsLoad stop;
  if (!engine || !tvkRWseekTo(file, trailer.dataStart) ||
      !engine->Vault()->LoadFile(file, false, &stop)) {
    tvkRWclose(file);
    return RefuseKeepingReason("The game's resources are damaged");
  }
  // From here on an indexed vault owns the file (it reads resources on
  // demand and closes it when reset); a plain one does not take it, so a
  // refusal closes it here.
  SDL_ClearError();
  uint32_t base = uint32_t(tvkRWtell(file));
  if (!LoadGame(file, false, base))
    return CloseFileNotHeld(file, RefuseKeepingReason("The game stream is damaged"));
  if (!SetGameMode(true, false)) return CloseFileNotHeld(file, RefuseKeepingReason("The game cannot enter play"));
  SetGameIcon();
  SDL_ClearError();
  if (!RegisterContainerFiles(file, trailer)) return CloseFileNotHeld(file, false);
  tvkLog(TVK_LOG_INFO, "GAME", "playing %s", candidates[opened].GetCharBuf());
  return true;
}

bool GameControl::CloseFileNotHeld(tvkRWops* file, bool result) {
  KrStage* engine = KrStage::Engine();
  if (engine && engine->Vault()->HeldStream() == file) return result;
  if (gameStream == file) gameStream = nullptr;
  tvkRWclose(file);
  return result;
}

bool GameControl::RegisterContainerFiles(tvkRWops* file, const ContainerTrailer& trailer) {
  stEmbeddedFile* head = nullptr;
  QuitStopsLoad stop;
  bool read = tvkRWseekTo(file, trailer.tableStart) && ReadEmbeddedFileTable(file, &head, &stop);
  // The table ends before the trailer does.
  if (!read || uint32_t(tvkRWtell(file)) > trailer.dataEnd) {
    FreeEmbeddedFileList(head);
    // The table reader says where the table ended.
    std::string where = read ? "" : SDL_GetError();
    return RefuseGameData(("The game data is damaged: its file table is cut short" +
                           (where.empty() ? "" : ": " + where))
                              .c_str());
  }
  if (!head) {
    // Nothing of an earlier container may still answer for names.
    FreeEmbeddedFiles();
    embeddedFiles = nullptr;
    return true;
  }
  embeddedFiles = head;
  RegisterEmbeddedFiles(file, trailer.filesBase, head, &stop);
  return true;
}
