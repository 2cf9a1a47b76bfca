// A game stored as a plain file (not inside a container): loaded, then
// every record read at once, and the file closed.
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "actors/AnimationDefinitions.h"
#include "foundation/FilePaths.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"

namespace {

// Files the editor hands over for a test play carry this prefix and one
// more character before the real name.
constexpr const char* kTemporaryPrefix = "tvkTmp_";

tvkString StoredGameFileName(const char* path) {
  if (strncmp(path, kTemporaryPrefix, strlen(kTemporaryPrefix)) == 0 && strlen(path) >= 8)
    return tvkString(path + 8);
  return tvkString(path);
}

}  // namespace

bool GameControl::LoadGameFile(const char* path, bool appending) {
  SDL_ClearError();
  loadingDirectory.Clear();
  if (!path) return false;
  tvkRWops* stream = OpenFile(path, "rb");
  if (!stream) return false;
  char directory[257] = {};
  GetWorkingDirectory(directory, 256);
  loadingDirectory = tvkString(directory);
  AnimationDefinitions().Clear();
  if (!LoadGame(stream, appending, 0)) {
    tvkRWclose(stream);
    if (gameStream == stream) gameStream = nullptr;
    loadingDirectory.Clear();
    return false;
  }
  if (!LoadAllRecords(stream, true)) {
    if (!appending) ResetAfterLoadError();
    loadingDirectory.Clear();
    return false;
  }
  if (!appending) {
    gameFileName = StoredGameFileName(path);
    loadDirectory = tvkString(directory);
  }
  loadingDirectory.Clear();
  return true;
}

bool GameControl::LoadAllRecords(tvkRWops* stream, bool closeStream) {
  if (IsStandalone()) return true;
  int32_t depthCounter = ActorDepthCounter;
  std::vector<tvkString> names;
  GlMapIterator<tvkString, unsigned int, GlStringHash> pathIt(pathOffsets);
  for (pathIt.Begin(); !pathIt.Done(); pathIt.Next())
    if (!paths.Find(pathIt.Key())) names.push_back(pathIt.Key());
  for (const tvkString& name : names) LoadPath(name);
  names.clear();
  GlMapIterator<tvkString, stActorState, GlStringHash> actorIt(actorStates);
  for (actorIt.Begin(); !actorIt.Done(); actorIt.Next()) names.push_back(actorIt.Key());
  for (const tvkString& name : names) FindActor(name, kLoadIfMissing);
  // Scripts need no pass here: an old game (version 8 and below) compiled
  // every script of its table when its stream was read (LoadOldGame), and
  // newer games compile each script with the action that uses it.
  if (closeStream && stream) tvkRWclose(stream);
  gameStream = nullptr;
  const char* error = SDL_GetError();
  if (error && error[0]) return false;
  ActorDepthCounter = depthCounter;
  AnimationDefinitions().Clear();
  return true;
}
