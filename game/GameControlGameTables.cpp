// The tables the game stream fills and their look-ups: paths (read from
// their records on first use), timer definitions, game variables.
#include "actors/Path.h"
#include "game/GameClock.h"
#include "foundation/RandomGenerator.h"
#include "foundation/StreamSeek.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"

namespace {

const tvkString& RandomPathName() {
  static const tvkString name("random path");
  return name;
}

}  // namespace

Path* GameControl::LoadPath(const tvkString& name) {
  const unsigned int* offset = pathOffsets.Find(name);
  if (!offset) return nullptr;
  // The table files a path under its record's own name, so an index name
  // other than that one misses it: the record's path is found by its offset
  // instead of being read a second time (even once the stream is closed).
  // A record refused before is remembered as none: a game that asks for it
  // every frame hears of it once.
  if (Path** loaded = pathsByOffset.Find(*offset)) return *loaded;
  if (!gameStream) return nullptr;
  tvkLogGameDataScope readOnce;  // the record is read once: its refusal is named whatever the count
  unsigned int at = *offset;
  int remembered = tvkRWtell(gameStream);
  Path* path = nullptr;
  if (tvkRWseekToRecord(gameStream, at)) {
    path = new Path;
    if (!path->Load(gameStream)) {
      tvkLog(TVK_LOG_WARNING, "LOAD", "the path record of \"%s\" is cut short; the path is left out",
             tvkString(name).GetCharBuf());
      delete path;
      path = nullptr;
    }
  } else {
    tvkLog(TVK_LOG_WARNING, "LOAD", "the path record of \"%s\" lies outside the game data; the path is left out",
           tvkString(name).GetCharBuf());
  }
  tvkRWseek(gameStream, remembered, SEEK_SET);
  pathsByOffset.Add(at, path);
  if (path) FilePath(path);
  return path;
}

void GameControl::FilePath(Path* path) {
  tvkString ownName = path->GetName();
  if (Path** old = paths.Find(ownName)) {
    if (*old == path) return;
    displacedPaths.push_back(*old);
    paths.Remove(ownName);
  }
  paths.Add(ownName, path);
}

Path* GameControl::GetPath(tvkString& name) {
  if (name == RandomPathName()) {
    GlMapIterator<tvkString, unsigned int, GlStringHash> it(pathOffsets);
    for (it.Begin(); !it.Done(); it.Next())
      if (!paths.Find(it.Key())) LoadPath(it.Key());
    int count = paths.numItems;
    if (count > 0 && count < 65536) {
      RandomGenerator random{int(tvkGetTicks())};
      name = GetPathName(random.NextBelow(unsigned(count)));
    }
  }
  if (Path** found = paths.Find(name)) return *found;
  return LoadPath(name);
}

tvkString GameControl::GetPathName(int index) {
  if (index < 0) return tvkString("");
  GlMapIterator<tvkString, Path*, GlStringHash> it(paths);
  int i = 0;
  for (it.Begin(); !it.Done(); it.Next(), ++i)
    if (i == index) return it.Key();
  return tvkString("");
}

bool GameControl::AddTimerDefinition(const tvkString& name, uint32_t interval, int32_t repeatCount, uint8_t type,
                                     uint32_t minimum) {
  if (interval == 0) return false;
  if (type == stTimerDefinition::kRandomType && minimum > interval) return false;
  if (repeatCount <= 0 && repeatCount != stTimerDefinition::kRepeatForever) return false;
  if (timerDefinitions.Find(name)) return false;
  stTimerDefinition definition;
  definition.interval = interval;
  definition.minimum = minimum;
  definition.repeatCount = repeatCount;
  definition.type = type;
  timerDefinitions.Add(name, definition);
  return true;
}
