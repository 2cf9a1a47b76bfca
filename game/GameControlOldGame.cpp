// Reading game streams of version 8 and below: everything is read at once,
// paths, scripts, variables, actions, timers and the actors themselves.
#include <vector>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/LoadStopPoll.h"
#include "actors/Path.h"
#include "foundation/GameStreamReader.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/GameStreamFormat.h"
#include "game/PendingScriptTexts.h"
#include "game/ScriptLoadHooks.h"
#include "platform/tvkLog.h"

namespace {

void ReadPaths(GameStreamReader& in, GameControl& game) {
  // A path record holds at least its name and 42 bytes of fixed fields.
  uint32_t count = in.Count16("path list", 44);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    Path* path = new Path;
    if (!path->Load(in.Stream())) {
      delete path;
      in.FailCut("path list");
      return;
    }
    game.FilePath(path);
  }
}

// A zero-terminated text behind its LE16 byte count (version 0 and 1 scripts).
tvkString ReadCountedText(GameStreamReader& in, const char* field) {
  uint32_t length = in.LE16(field);
  if (in.Ok() && int64_t(length) > in.BytesLeft()) in.FailCut(field);
  std::string text;
  for (uint32_t i = 0; i < length && in.Ok(); ++i) {
    char byte = char(in.U8(field));
    if (byte) text.push_back(byte);
  }
  return tvkString(text.c_str());
}

// The first script form: "ex" and a name suffix, the lines ('_' read as
// '.', each ended by ";\n"), then two lists, a word and a byte, all unused.
stPendingScriptText ReadFirstFormScript(GameStreamReader& in) {
  const char* field = "script list";
  stPendingScriptText script;
  tvkString suffix = ReadCountedText(in, field);
  std::string name = "ex";
  name += tvkString(suffix).GetCharBuf();
  script.name = tvkString(name.c_str());
  std::string text;
  uint32_t lines = in.Count16(field, 2);
  for (uint32_t i = 0; i < lines && in.Ok(); ++i) {
    tvkString line = ReadCountedText(in, field);
    std::string chars = line.GetCharBuf();
    for (char& c : chars)
      if (c == '_') c = '.';
    text += chars + ";\n";
  }
  script.text = tvkString(text.c_str());
  uint32_t unused = in.Count16(field, 6);
  for (uint32_t i = 0; i < unused && in.Ok(); ++i) {
    ReadCountedText(in, field);
    in.LE32(field);
  }
  unused = in.Count16(field, 2);
  for (uint32_t i = 0; i < unused && in.Ok(); ++i) ReadCountedText(in, field);
  in.LE32(field);
  in.U8(field);
  return script;
}

// Each script goes to the script bridge as it is read, so that the Actions
// read next find it; the texts are kept too.
void ReadScripts(GameStreamReader& in, uint32_t version) {
  uint32_t count = in.Count16("script list", 5);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    stPendingScriptText script;
    if (version >= 2) {
      script.name = in.StoredString("script list");
      script.text = in.StoredString("script list");
      in.U8("script list");
    } else {
      script = ReadFirstFormScript(in);
    }
    if (!in.Ok()) return;
    ThePendingScriptTexts().oldScripts.push_back(script);
    if (CurrentScriptLoadHooks().oldScriptRead) CurrentScriptLoadHooks().oldScriptRead(script);
  }
}

void ReadVariables(GameStreamReader& in, GameControl& game, uint32_t version, LoadStopPoll& stop) {
  uint32_t count = in.Count16("variable list", version >= 2 ? 3 : 10);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StoredString("variable list");
    int type = 1;
    if (version >= 2)
      type = in.U8("variable list");
    else
      in.Skip(8, "variable list");
    if (in.Ok() && !stop.QuitRequested()) game.DeclareVariable(name, type, 0, tvkString());
  }
}

void ReadActions(GameStreamReader& in) {
  if (!in.Ok()) return;
  tvkRWops* stream = in.Stream();
  int start = tvkRWtell(stream);
  // The count is checked before the action reader trusts it.
  uint32_t count = in.Count16("action list", 4);
  if (!in.Ok()) return;
  if (count == 0) {
    in.U8("action list");
    return;
  }
  tvkRWseek(stream, start, SEEK_SET);
  Action::LoadAll(stream);
  // Timers, actors and properties follow: a list that used up the data
  // was cut short.
  if (in.BytesLeft() == 0) in.FailCut("action list");
}

void ReadTimers(GameStreamReader& in, GameControl& game) {
  uint32_t count = in.Count16("timer list", 4);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    tvkString name = in.StoredString("timer list");
    uint32_t interval = in.LE16("timer list");
    if (in.Ok()) game.AddTimerDefinition(name, interval, stTimerDefinition::kRepeatForever, 2, 0);
  }
}

void ReadActors(GameStreamReader& in, bool appending, uint32_t version, std::vector<Actor*>* made) {
  uint32_t count = in.Count16("actor list", 8);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    Actor* actor = Actor::LoadActor(in.Stream(), appending, version);
    if (!actor) in.FailCut("actor list");
    else made->push_back(actor);
  }
}

// A refused game leaves none of its actors behind; the last made goes
// first, so children go before their parents.
void DeleteActors(GameControl& game, const std::vector<Actor*>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (game.IsValidActor(*it) && *it != game.viewActor) delete *it;
}

}  // namespace

bool GameControl::LoadOldGame(tvkRWops* stream, bool appending, uint32_t version) {
  if (!appending) ClearGame();
  if (!appending) {
    ThePendingScriptTexts().Clear();
    actorStates.Clear();
  }
  gameFileVersion = version;
  GameStreamReader in(stream);
  ReadPaths(in, *this);
  ReadScripts(in, version);
  // As in LoadGame: what costs per record is left out once a quit request
  // ends the game.
  LoadStopPoll stop;
  ReadVariables(in, *this, version, stop);
  ReadActions(in);
  ReadTimers(in, *this);
  std::vector<Actor*> made;
  ReadActors(in, appending, version, &made);
  stGameProperties properties;
  properties.suspendOnFocusLoss = 1;
  properties.escQuits = 1;
  ReadGameProperties(in, version, &properties, *this);
  if (!in.Ok()) {
    DeleteActors(*this, made);
    return RefuseGameStream(*this, in.Failure(), true);
  }
  if (!appending) SetBackgroundColor(KrColor::Make(0, 0, 0));
  ApplyGameProperties(properties, appending, *this);
  const char* error = SDL_GetError();
  if (error && error[0]) {
    std::string message = error;
    tvkLog(TVK_LOG_INFO, "LOAD", "the game did not load: %s", message.c_str());
    return RefuseGameStream(*this, message, true);
  }
  if (CurrentScriptLoadHooks().compileLoadedScripts && !stop.QuitRequested())
    CurrentScriptLoadHooks().compileLoadedScripts();
  loadTime = tvkGetTicks();
  return true;
}
