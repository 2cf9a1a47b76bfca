// Reading the game stream (versions 9 to 48): indexes of the records read
// on demand, actor states, regions, animation definitions, variables,
// timers and the game properties. Older streams go to LoadOldGame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/AnimationDefinitions.h"
#include "actors/LoadStopPoll.h"
#include "actors/Axis.h"
#include "actors/RegionLoad.h"
#include "foundation/GameStreamReader.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/GameScriptNameHooks.h"
#include "game/GameStreamFormat.h"
#include "game/PendingScriptTexts.h"
#include "game/ScriptLoadHooks.h"
#include "platform/tvkLog.h"

namespace {

// Smallest bytes of a stream string of the form in force: a terminator, or
// the stored form's LE16 count.
uint32_t MinStringBytes(uint32_t version) { return version < 15 ? 1 : 2; }

std::string NarrowText(const tvkString& text) {
  tvkString copy(text);
  return copy.GetCharBuf();
}

// The absolute place of an offset the indexes give relative to the base.
// One the base carries past 2^32 - 1 would wrap round to a place before
// the game stream (in the vault): it is filed as 2^32 - 1, where no stream
// can stand, so it is refused as outside the game data by its index name.
uint32_t AbsoluteOffset(uint32_t base, uint32_t offset) {
  uint64_t at = uint64_t(base) + offset;
  return at > UINT32_MAX ? UINT32_MAX : uint32_t(at);
}

// "name -> offset" tables; a later entry of a name replaces the earlier.
void ReadOffsetIndex(GameStreamReader& in, OffsetIndex& index, uint32_t base, uint32_t version,
                     const char* field) {
  uint32_t count = in.Count32(field, MinStringBytes(version) + 4);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StreamString(field);
    uint32_t offset = in.LE32(field);
    if (!in.Ok()) return;
    index.Remove(name);
    index.Add(name, AbsoluteOffset(base, offset));
  }
}

void FileActorState(GameControl& game, const tvkString& name, uint32_t offset) {
  stActorState state;
  state.offset = offset;
  game.actorStates.Remove(name);
  game.actorStates.Add(name, state);
}

// Each clone name is filed as read; "name.0" (anything after the dot that
// reads as 0) is also filed as "name", so the first copy answers its plain name.
void ReadActorStates(GameStreamReader& in, GameControl& game, uint32_t base, uint32_t version) {
  uint32_t count = in.Count32("actor table", MinStringBytes(version) + 4);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StreamString("actor table");
    uint32_t offset = in.LE32("actor table");
    if (!in.Ok()) return;
    uint32_t at = AbsoluteOffset(base, offset);
    FileActorState(game, name, at);
    std::string text = NarrowText(name);
    size_t dot = text.find('.');
    const char* after = dot == std::string::npos ? "" : text.c_str() + dot + 1;
    if (atol(after) == 0) FileActorState(game, tvkString(text.substr(0, dot).c_str()), at);
  }
}

void ReadActorVariableRecords(GameStreamReader& in, std::vector<stPendingActorVariable>* out) {
  uint32_t count = in.Count16("actor variable list", 3);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    uint32_t length = in.LE16("actor variable list");
    if (int64_t(length) > in.BytesLeft()) {
      in.FailCut("actor variable list");
      return;
    }
    // The name is a zero-terminated text: what follows its zero is padding.
    std::string name;
    bool ended = false;
    for (uint32_t c = 0; c < length && in.Ok(); ++c) {
      char byte = char(in.U8("actor variable list"));
      if (!byte) ended = true;
      if (!ended) name.push_back(byte);
    }
    stPendingActorVariable variable;
    variable.name = tvkString(name.c_str());
    variable.kind = in.U8("actor variable list");
    if (in.Ok()) out->push_back(variable);
  }
}

void ReadActorVariables(GameStreamReader& in, bool appending, LoadStopPoll& stop) {
  std::vector<stPendingActorVariable> read;
  ReadActorVariableRecords(in, &read);
  for (const stPendingActorVariable& variable : read) ThePendingScriptTexts().actorVariables.push_back(variable);
  const GameScriptNameHooks& hooks = CurrentGameScriptNameHooks();
  if (hooks.loadActorVariables && !stop.QuitRequested()) hooks.loadActorVariables(read, appending);
}

// Every name of the actor table, cut before its first '.', gets its script
// variable (the bridge declares the names the interpreter does not know).
void DeclareActorTableNames(GameControl& game, LoadStopPoll& stop) {
  const GameScriptNameHooks& hooks = CurrentGameScriptNameHooks();
  if (!hooks.declareActorName) return;
  std::vector<std::string> names;
  GlMapIterator<tvkString, stActorState, GlStringHash> it(game.actorStates);
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(NarrowText(it.Key()));
  for (const std::string& name : names) {
    if (stop.QuitRequested()) return;
    hooks.declareActorName(name.substr(0, name.find('.')).c_str());
  }
}

// The block's texts are kept and handed to the script bridge, which
// compiles them (or keeps them for later in a standalone game).
void ReadGlobalCode(GameStreamReader& in, uint32_t version, bool appending, LoadStopPoll& stop) {
  std::vector<tvkString> declarations;
  std::vector<stPendingScriptText> codes;
  uint32_t codeCount = in.Count16("global code", 2 * MinStringBytes(version));
  if (version >= 34) {
    uint32_t declarationCount = in.Count16("global code declarations", MinStringBytes(version));
    for (uint32_t i = 0; i < declarationCount && in.Ok(); ++i) {
      tvkString text = in.StreamString("global code declarations");
      if (in.Ok()) declarations.push_back(text);
    }
  }
  for (uint32_t i = 0; i < codeCount && in.Ok(); ++i) {
    stPendingScriptText code;
    code.name = in.StreamString("global code");
    code.text = in.StreamString("global code");
    if (in.Ok()) codes.push_back(code);
  }
  PendingScriptTexts& pending = ThePendingScriptTexts();
  pending.declarations.insert(pending.declarations.end(), declarations.begin(), declarations.end());
  pending.globalCodes.insert(pending.globalCodes.end(), codes.begin(), codes.end());
  // A block cut short is refused with the whole game: nothing compiles.
  const ScriptLoadHooks& hooks = CurrentScriptLoadHooks();
  if (in.Ok() && hooks.globalCodeRead && !stop.QuitRequested()) hooks.globalCodeRead(declarations, codes, appending);
}

void ReadAnimationDefinitions(GameStreamReader& in, uint32_t version) {
  AnimationDefinitions().Clear();
  const tvkString endMarker(kAnimationListEnd);
  while (in.Ok()) {
    tvkString name = in.StoredString("animation definitions");
    if (!in.Ok() || name == endMarker) return;
    KrAction definition;
    if (!definition.ReadDefinition(in.Stream(), int(version))) {
      in.FailCut("animation definitions");
      return;
    }
    AnimationDefinitions().Remove(name);
    AnimationDefinitions().Add(name, definition);
  }
}

void ReadVariables(GameStreamReader& in, GameControl& game, uint32_t version, LoadStopPoll& stop) {
  bool fullHead = version >= 24;
  uint32_t count = in.Count16("variable list", fullHead ? 13 : 3);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StoredString("variable list");
    int type = in.U8("variable list");
    int elements = 0;
    tvkString group;
    if (fullHead) {
      elements = int(in.LE32("variable list"));
      in.LE32("variable list");  // the size follows from type and count
      group = in.StoredString("variable list");
    }
    if (in.Ok() && !stop.QuitRequested()) game.DeclareVariable(name, type, elements, group);
  }
}

void ReadTimers(GameStreamReader& in, GameControl& game, uint32_t version) {
  bool full = version >= 11;
  uint32_t count = in.Count16("timer list", full ? 18 : 4);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StoredString("timer list");
    uint32_t interval, minimum = 0;
    int32_t repeat = stTimerDefinition::kRepeatForever;
    uint8_t type = 2;
    if (full) {
      interval = in.LE32("timer list");
      minimum = in.LE32("timer list");
      repeat = int32_t(in.LE32("timer list"));
      type = uint8_t(in.LE32("timer list"));
    } else {
      interval = in.LE16("timer list");
    }
    // A definition the rules refuse is skipped; loading goes on.
    if (in.Ok()) game.AddTimerDefinition(name, interval, repeat, type, minimum);
  }
}

}  // namespace

bool RefuseGameStream(GameControl& game, const std::string& message, bool reset) {
  if (reset) game.ResetAfterLoadError();
  SDL_SetError("%s", message.c_str());
  return false;
}

bool GameControl::LoadGame(tvkRWops* stream, bool appending, uint32_t base) {
  SDL_ClearError();
  registry.ClearCollisionActors();
  gameFileVersion = 0;
  if (!stream || tvkRWseek(stream, int(base), SEEK_SET) != int(base))
    return RefuseGameStream(*this, "The game data cannot be read: its game stream is missing.", false);
  GameStreamReader in(stream);
  uint32_t version = in.LE32("version number");
  if (!in.Ok()) return RefuseGameStream(*this, in.Failure(), false);
  SetGameFileVersion(version);
  if (version < 15) {
    SetStreamStringPrefixed(false);
    SetStringsScrambled(false);
    if (version <= kLastOldGameVersion) return LoadOldGame(stream, appending, version);
  } else {
    SetStreamStringPrefixed(true);
    SetStringsScrambled(version >= 16);
    if (version > kNewestGameVersion) {
      char message[160];
      snprintf(message, sizeof message,
               "This game needs a newer player: its game file version is %u, this player reads up to %u.",
               version, kNewestGameVersion);
      tvkLog(TVK_LOG_INFO, "LOAD", "%s", message);
      return RefuseGameStream(*this, message, true);
    }
  }
  uint32_t writer = in.LE32("writer version");
  if (!in.Ok()) return RefuseGameStream(*this, in.Failure(), false);
  if (writer > kNewestWriterVersion) {
    char message[200];
    snprintf(message, sizeof message,
             "This game was made with a newer editor (version %u.%u.%u.%u); this player reads games up to "
             "version 1.3.5.0.",
             writer >> 24, (writer >> 16) & 0xFF, (writer >> 8) & 0xFF, writer & 0xFF);
    tvkLog(TVK_LOG_INFO, "LOAD", "%s", message);
    return RefuseGameStream(*this, message, false);
  }
  writerVersion = writer;
  uint8_t imageFilesByte = version >= 38 ? in.U8("image-files flag") : 0;
  if (!in.Ok()) return RefuseGameStream(*this, in.Failure(), false);

  if (!appending) ClearGame();
  if (gameStream && gameStream != stream) tvkRWclose(gameStream);
  gameStream = nullptr;
  // Offsets of the new stream name other records (the paths stay).
  pathsByOffset.Clear();
  refusedScriptOffsets.Clear();
  outsideActorOffsets.Clear();
  imageFiles = imageFilesByte;
  if (!appending) {
    actionOffsets.Clear();
    pathOffsets.Clear();
    scriptOffsets.Clear();
    actorStates.Clear();
    ThePendingScriptTexts().Clear();
  }
  ReadOffsetIndex(in, actionOffsets, base, version, "action index");
  ReadOffsetIndex(in, pathOffsets, base, version, "path index");
  ReadOffsetIndex(in, scriptOffsets, base, version, "script index");
  ReadActorStates(in, *this, base, version);
  gameStream = stream;
  // The steps below that cost something per record (the script names the
  // game brings, above all) are left out once a quit request ends the game:
  // the stream is still read to its end, which is quick, and the main loop
  // then takes the quit.
  LoadStopPoll stop;
  gameFileVersion = version;

  if (version >= 12) ReadActorVariables(in, appending, stop);
  if (in.Ok()) RegionLoad::LoadAll(in);
  if (version >= 13 && in.Ok()) DeclareActorTableNames(*this, stop);
  if (version >= 13 && version <= 21) ReadGlobalCode(in, version, appending, stop);
  if (version >= 39) ReadAnimationDefinitions(in, version);
  ReadVariables(in, *this, version, stop);
  if (version >= 22) ReadGlobalCode(in, version, appending, stop);
  ReadTimers(in, *this, version);
  if (version >= 21) {
    uint32_t depth = in.LE32("next depth");
    if (in.Ok()) ActorDepthCounter = int32_t(depth);
  }
  if (version >= 40) in.StoredString("game properties");
  stGameProperties properties;
  ReadGameProperties(in, version, &properties, *this);
  if (!in.Ok()) return RefuseGameStream(*this, in.Failure(), true);
  ApplyGameProperties(properties, appending, *this);

  const char* error = SDL_GetError();
  if (error && error[0]) {
    std::string message = error;
    tvkLog(TVK_LOG_INFO, "LOAD", "the game did not load: %s", message.c_str());
    return RefuseGameStream(*this, message, true);
  }
  loadTime = tvkGetTicks();
  return true;
}
