// Action scripts: compiling the generated function and running it for an
// actor with its variable blocks bound.
#include "script/Script.h"

#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ActionScriptHooks.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/stActorVars.h"
#include "game/GameClock.h"
#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlStringHash.h"
#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamSeek.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "game/ScriptLoadHooks.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "script/ActorVariables.h"
#include "script/CompileWarnings.h"
#include "script/GenericScript.h"
#include "script/ScriptEngine.h"

namespace {

// {=== Generated function names

// Which Script compiled a generated name: a name is never taken over from
// another script, nor from anything else the interpreter knows.
typedef GlMap<tvkString, Script*, GlStringHash> NameOwners;
NameOwners& Owners() {
  static NameOwners* owners = new NameOwners(64, 60);
  return *owners;
}

unsigned long nameCounter = 0;

// Every Script that exists: a record's pointer is trusted only while its
// Script lives (the table may have deleted it since it was resolved).
typedef GlMap<Script*, char, GlPointerHash<Script*> > ScriptSet;
ScriptSet& LiveScripts() {
  static ScriptSet* scripts = new ScriptSet(64, 60);
  return *scripts;
}

// Names from game data must be identifiers; generated ones always are.
bool NameIsFree(const tvkString& name, const Script* asker, bool fromGameData) {
  if (name.length == 0) return false;
  Script** owner = Owners().Find(name);
  if (owner) return *owner == asker;
  tvkString copy(name);
  const char* text = copy.GetCharBuf();
  if (fromGameData && !IsScriptIdentifier(text)) return false;
  return !interp_symbol_declared(text) && !interp_macro_defined(text);
}

// }===

// {=== Run state shared by every script

struct SavedLevel {
  int32_t frame, realFps, xmouse, ymouse;
  double musicvol;
  script_addr_t collideBlock;
  size_t firstWord;
  int wordCount;
  bool hadCreatedActors;
};

struct RunState {
  int depth = 0;
  std::vector<Actor*> createdActors;
  std::vector<SavedLevel> levels;
  std::vector<uint32_t> words;
  std::vector<std::vector<Actor*>> savedCreatedLists;
};

RunState& Runs() {
  static RunState* state = new RunState;
  return *state;
}

// }===

bool AudioOpen() {
  GameControl* game = TheGameControl();
  return game && game->audioOpen;
}

// Blocks of actors nothing runs for: names emptied, cloneindex -1.
void ResetSharedBlockNames(script_addr_t address) {
  stActorVars* block = address ? stActorVars::At(address) : nullptr;
  if (!block) return;
  block->name[0] = 0;
  block->clonename[0] = 0;
  block->cloneindex = -1;
}

// The default block stands for every actor that is not there: a script
// that wrote into it (through parent of a root child, say) must not show
// the next run stale values.
void ResetDefaultBlock() {
  script_addr_t address = DefaultActorBlock();
  stActorVars* block = address ? stActorVars::At(address) : nullptr;
  if (!block) return;
  memset(block, 0, size_t(CurrentActorBlockSize()));
  block->cloneindex = -1;
}

Actor* RunningActorNamed(GameControl* game, const tvkString& name) {
  if (!game) return nullptr;
  Actor* actor = game->FindActor(name, kLookAtRunning | kLoadIfMissing);
  return game->IsValidActor(actor) ? actor : nullptr;
}

Actor* LiveParent(GameControl* game, Actor* eventActor) {
  Actor* parent = eventActor->GetParent();
  if (!game || !parent || parent == game->axis) return nullptr;
  return game->IsValidActor(parent) ? parent : nullptr;
}

Actor* LiveCreator(GameControl* game, Actor* eventActor) {
  Actor* creator = eventActor->GetCreator();
  return game && creator && game->IsValidActor(creator) ? creator : nullptr;
}

// A text reads as a condition when it is one statement ending in its only
// ';' and compares something.
bool ReadsAsCondition(const tvkString& text) {
  tvkString copy(text);
  const char* chars = copy.GetCharBuf();
  const char* semicolon = strchr(chars, ';');
  if (!semicolon || semicolon[1] != 0) return false;
  return strchr(chars, '>') || strchr(chars, '<') || strstr(chars, "==");
}

bool Contains(const tvkString& text, const char* word) { return text.Find(word, 0) >= 0; }

// What the interpreter reported during a run (run-time errors) is logged
// and the output emptied, so that it cannot grow frame after frame; the
// same report repeated by every frame is logged once. A report longer than
// a log record shows its first messages in one, and how many more came and
// the last of them in one of its own.
void ReportRunMessages() {
  static std::string* lastReport = new std::string;
  tvkString& output = GetScriptOutput();
  if (output.length == 0) return;
  std::string report = tvkString(output).GetCharBuf();
  ScriptOutput::Summary summary = SummarizeScriptOutput(kTvkLogTextBytes);
  ClearScriptMessages();
  if (report == *lastReport) return;
  *lastReport = report;
  if (!summary.head.empty()) tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s", summary.head.c_str());
  if (summary.last.empty()) return;
  if (summary.more > 0)
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "... and %lld more message%s\n%s", summary.more, summary.more == 1 ? "" : "s",
           summary.last.c_str());
  else
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s", summary.last.c_str());
}

}  // namespace

// {=== Construction

Script::Script() {
  LiveScripts().Add(this, 1);
  ScriptConditionalResult() = 0;
  InitScriptEngine();
}

Script::~Script() {
  LiveScripts().Remove(this);
  GameControl* game = TheGameControl();
  if (game && game->clearing) {
    for (int i = 0; i < referencedActors.Count(); ++i) {
      tvkString referenced(referencedActors[i]);
      RemoveScriptSymbol(referenced.GetCharBuf(), false);
    }
  }
  Script** owner = Owners().Find(name);
  if (owner && *owner == this) {
    tvkString function(name);
    RemoveScriptSymbol(function.GetCharBuf(), false);
    Owners().Remove(name);
  }
}

// }===

// {=== Loading

// A zero-terminated text behind its LE16 byte count.
static bool ReadCountedText(tvkRWops* stream, std::string* text) {
  uint16_t length = 0;
  if (!StreamReadLE16(stream, &length)) return false;
  text->clear();
  for (int i = 0; i < length; ++i) {
    int byte = ReadStreamByte(stream);
    if (byte < 0) return false;
    if (byte) text->push_back(char(byte));
  }
  return true;
}

bool Script::ReadOldForm(tvkRWops* stream) {
  std::string suffix, line, joined;
  if (!ReadCountedText(stream, &suffix)) return false;
  name = tvkString(("ex" + suffix).c_str());
  uint16_t lines = 0;
  if (!StreamReadLE16(stream, &lines)) return false;
  for (int i = 0; i < lines; ++i) {
    if (!ReadCountedText(stream, &line)) return false;
    for (char& c : line)
      if (c == '_') c = '.';
    joined += line + ";\n";
  }
  text = tvkString(joined.c_str());
  uint16_t unused = 0;
  if (!StreamReadLE16(stream, &unused)) return false;
  for (int i = 0; i < unused; ++i) {
    uint32_t ignored;
    if (!ReadCountedText(stream, &line) || !StreamReadLE32(stream, &ignored)) return false;
  }
  if (!StreamReadLE16(stream, &unused)) return false;
  for (int i = 0; i < unused; ++i)
    if (!ReadCountedText(stream, &line)) return false;
  uint32_t ignored;
  return StreamReadLE32(stream, &ignored) && ReadStreamByte(stream) >= 0;
}

bool Script::Load(tvkRWops* stream, uint32_t gameFileVersion, const char* askedName) {
  bool ok;
  if (gameFileVersion < 2) {
    ok = ReadOldForm(stream);
  } else {
    ok = ReadStoredString(name, stream, false) && ReadStoredString(text, stream, false);
    if (ok && gameFileVersion >= 9) {
      uint32_t count = 0;
      ok = StreamReadLE32(stream, &count);
      // Each name takes at least one byte: a count beyond the data is refused.
      int64_t left = StreamBytesLeft(stream);
      if (ok && left >= 0 && int64_t(count) > left) ok = false;
      referencedActors.Clear();
      for (uint32_t i = 0; ok && i < count; ++i) {
        tvkString referenced;
        ok = ReadStreamString(stream, referenced);
        if (ok) referencedActors.PushBack(referenced);
      }
    }
    ok = ok && ReadStreamByte(stream) >= 0;
  }
  if (!ok) {
    tvkString named = askedName && *askedName ? tvkString(askedName) : name;
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "the script record of \"%s\" is cut short; the script is not used",
           named.GetCharBuf());
  }
  return ok;
}

// }===

// {=== Compiling

void Script::ChooseFunctionName() {
  if (NameIsFree(name, this, true)) {
    Owners().Remove(name);
    Owners().Add(name, this);
    return;
  }
  tvkString refused(name);
  do {
    name = MakeScriptFunctionName();
  } while (!NameIsFree(name, this, false));
  Owners().Add(name, this);
  if (refused.length > 0)
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "the script name \"%s\" cannot name its function; it compiles as %s",
           refused.GetCharBuf(), tvkString(name).GetCharBuf());
}

void Script::ForgetCode() {
  codeCell = 0;
  codeHandle = 0;
}

bool Script::FindCompiledCode() {
  ForgetCode();
  tvkString function(name);
  return interp_find_function(function.GetCharBuf(), &codeCell, &codeHandle);
}

unsigned char Script::CompileText(const tvkString& newText, bool asCondition, bool declareActors) {
  ChooseFunctionName();
  tvkString function(name);
  RemoveScriptSymbol(function.GetCharBuf(), false);
  ForgetCode();
  text = newText;
  if (Contains(text, "width") || Contains(text, "height")) usageFlags |= stActorVars::kUsesSize;
  if (Contains(text, "directional_velocity")) usageFlags |= stActorVars::kUsesDirectionalVelocity;
  if (Contains(text, "angle")) usageFlags |= stActorVars::kUsesAngle;
  if (declareActors) {
    for (int i = 0; i < referencedActors.Count(); ++i) {
      tvkString referenced(referencedActors[i]);
      const char* chars = referenced.GetCharBuf();
      if (IsScriptIdentifier(chars) && !interp_symbol_declared(chars)) BindNamedActorVariable(nullptr, chars);
    }
  }
  ClearScriptMessages();
  // The author's first line stands on the head's line, so reported lines
  // are the author's.
  std::string source = "void ";
  source += function.GetCharBuf();
  source += "() {";
  if (asCondition) source += "conditionalResult = ";
  tvkString body(text);
  source += body.GetCharBuf();
  source += "\n}";
  bool failed = interp_compile(source.c_str()) != 0;
  valid = !failed && FindCompiledCode() ? 1 : 0;
  if (!valid) ForgetCode();
  if (!declareActors) FindReferencedActors();
  return valid;
}

bool Script::Compile(bool declareActors, bool keepOutput) {
  bool asCondition = ReadsAsCondition(text);
  tvkString source(text);
  CompileText(source, asCondition, declareActors);
  if (GetScriptOutput().length > 0 && asCondition) CompileText(source, false, declareActors);
  bool clean = GetScriptOutput().length == 0;
  if (valid && !clean) CompileWarnings::Report("script", name, text, GetScriptOutput());
  if (!keepOutput) ClearScriptMessages();
  return clean;
}

void Script::FindReferencedActors() {
  referencedActors.Clear();
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next())
    if (names.Key().length > 0 && text.Find(names.Key(), 0) >= 0) referencedActors.PushBack(names.Key());
  for (const char* word : {"collide", "creator", "parent"})
    if (Contains(text, word)) referencedActors.PushBack(tvkString(word));
  referencedActors.Resize(referencedActors.Count());
}

tvkString MakeScriptFunctionName() {
  GameControl* game = TheGameControl();
  unsigned long scripts = game ? (unsigned long)game->scripts.numItems : 0;
  // Separators keep the three numbers apart: frame 1 at tick 23 and frame
  // 12 at tick 3 would otherwise give the same name.
  char text[96];
  snprintf(text, sizeof text, "ex%lu_%lu_%lu", (unsigned long)gFrameCounter, (unsigned long)tvkGetTicks(),
           nameCounter + scripts);
  ++nameCounter;
  return tvkString(text);
}

// }===

// {=== Running

void Script::RunCode() {
  // The function may have been replaced or removed since it compiled.
  interp_run_function(codeCell, codeHandle);
}

int Script::Execute(Actor* eventActor, Actor* collideActor) {
  if (!valid || !eventActor) return 0;
  RunState& runs = Runs();
  if (runs.depth != 0) PushScriptBindings();
  ++runs.depth;
  GameControl* game = TheGameControl();
  ResetSharedBlockNames(InvalidActorBlock());
  ResetDefaultBlock();

  for (int i = 0; i < referencedActors.Count(); ++i) {
    const tvkString& referenced = referencedActors[i];
    Actor* actor = RunningActorNamed(game, referenced);
    if (actor) {
      BindNamedActorVariable(actor, nullptr);
      if (actor != eventActor) actor->FillVariableBlock(usageFlags);
    } else if (referenced == "collide") {
      if (collideActor && collideActor != eventActor) collideActor->FillVariableBlock(usageFlags);
      if (!collideActor) BindNamedActorVariable(nullptr, "collide");
    } else if (referenced == "parent") {
      Actor* parent = LiveParent(game, eventActor);
      if (parent) parent->FillVariableBlock(usageFlags);
      BindParentVariable(parent ? parent->VarsAddress() : 0);
    } else if (referenced == "creator") {
      Actor* creator = LiveCreator(game, eventActor);
      if (creator) creator->FillVariableBlock(usageFlags);
      BindCreatorVariable(creator ? creator->VarsAddress() : 0);
    }
  }
  eventActor->FillVariableBlock(usageFlags);

  ScriptConditionalResult() = 0;
  runs.createdActors.clear();
  ScriptFrame() = int32_t(gFrameCounter);
  ScriptRealFps() = real_fps;
  ScriptXMouse() = game ? game->mouseX : 0;
  ScriptYMouse() = game ? game->mouseY : 0;
  double musicAtStart = ScriptMusicVolume();
  if (AudioOpen()) {
    musicAtStart = Mix_VolumeMusic(-1) / 128.0;
    ScriptMusicVolume() = musicAtStart;
  }
  savedMusicVolume = musicAtStart;
  BindActorVariables(eventActor, collideActor);

  RunCode();

  // The run may have deleted its event actor: its parent and creator are
  // then not asked for.
  bool eventAlive = !game || game->IsValidActor(eventActor);
  for (int i = 0; i < referencedActors.Count(); ++i) {
    const tvkString& referenced = referencedActors[i];
    Actor* actor = RunningActorNamed(game, referenced);
    if (actor) {
      BindNamedActorVariable(actor, nullptr);
      actor->ApplyVariableBlock(usageFlags);
    } else if (referenced == "collide") {
      if (collideActor && game && game->IsValidActor(collideActor)) collideActor->ApplyVariableBlock(usageFlags);
    } else if (referenced == "parent" && eventAlive) {
      if (Actor* parent = LiveParent(game, eventActor)) parent->ApplyVariableBlock(usageFlags);
    } else if (referenced == "creator" && eventAlive) {
      if (Actor* creator = LiveCreator(game, eventActor)) creator->ApplyVariableBlock(usageFlags);
    }
  }
  if (eventAlive) eventActor->ApplyVariableBlock(usageFlags);
  // Index by index: applying a block may let a builtin add to the list.
  for (size_t i = 0; i < runs.createdActors.size(); ++i) {
    Actor* created = runs.createdActors[i];
    if (game && game->IsValidActor(created)) created->ApplyVariableBlock(usageFlags);
  }
  runs.createdActors.clear();
  if (ScriptMusicVolume() != musicAtStart && AudioOpen()) Mix_VolumeMusic(int(ScriptMusicVolume() * 128));

  --runs.depth;
  if (runs.depth != 0) PopScriptBindings();
  else ReportRunMessages();
  return 1;
}

void PushScriptBindings() {
  RunState& runs = Runs();
  SavedLevel level;
  level.frame = ScriptFrame();
  level.realFps = ScriptRealFps();
  level.xmouse = ScriptXMouse();
  level.ymouse = ScriptYMouse();
  level.musicvol = ScriptMusicVolume();
  level.collideBlock = CurrentCollideBlock();
  level.firstWord = runs.words.size();
  level.wordCount = SavedBindingWordCount();
  for (int i = 0; i < level.wordCount; ++i) runs.words.push_back(BindingWord(i));
  level.hadCreatedActors = !runs.createdActors.empty();
  if (level.hadCreatedActors) runs.savedCreatedLists.push_back(runs.createdActors);
  runs.levels.push_back(level);
}

void PopScriptBindings() {
  RunState& runs = Runs();
  if (runs.levels.empty()) return;
  SavedLevel level = runs.levels.back();
  runs.levels.pop_back();
  if (level.hadCreatedActors && !runs.savedCreatedLists.empty()) {
    runs.createdActors = runs.savedCreatedLists.back();
    runs.savedCreatedLists.pop_back();
  }
  SetCurrentCollideBlock(level.collideBlock);
  // The table cannot change size during a run; a count that did anyway
  // restores only the words both agree on.
  int count = std::min(level.wordCount, SavedBindingWordCount());
  for (int i = count - 1; i >= 0; --i) RestoreBindingWord(i, runs.words[level.firstWord + size_t(i)]);
  runs.words.resize(level.firstWord);
  ScriptMusicVolume() = level.musicvol;
  ScriptYMouse() = level.ymouse;
  ScriptXMouse() = level.xmouse;
  ScriptRealFps() = level.realFps;
  ScriptFrame() = level.frame;
}

void AddCreatedScriptActor(Actor* actor) {
  if (actor && Runs().depth > 0) Runs().createdActors.push_back(actor);
}

int ScriptNestingDepth() { return Runs().depth; }

// }===

// {=== Loading on demand and the hook entries

void LoadScriptOnDemand(const tvkString& scriptName) {
  GameControl* game = TheGameControl();
  tvkRWops* stream = game ? game->gameStream : nullptr;
  if (!stream) return;
  unsigned int offset = game->GetScriptOffset(scriptName);
  if (offset == 0 || game->scripts.Find(scriptName)) return;
  // A record refused before is not read (nor reported) again.
  if (game->refusedScriptOffsets.Find(offset)) return;
  // Read once: what it says names the record, however many records say so.
  tvkLogGameDataScope readOnce;
  int position = tvkRWtell(stream);
  if (!tvkRWseekToRecord(stream, offset)) {
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "the script \"%s\" lies outside the game data",
           tvkString(scriptName).GetCharBuf());
    game->refusedScriptOffsets.Add(offset, 1);
    tvkRWseek(stream, position, SEEK_SET);
    return;
  }
  Script* script = new Script;
  if (!script->Load(stream, game->gameFileVersion, tvkString(scriptName).GetCharBuf())) {
    delete script;
    game->refusedScriptOffsets.Add(offset, 1);
    tvkRWseek(stream, position, SEEK_SET);
    return;
  }
  game->scripts.Add(scriptName, script);
  bool clean = script->Compile(true, false);
  if (!clean || !script->IsValid()) {
    // A standalone game compiles its global code only now. A quit that
    // stopped it leaves the script as it is, unreported: it failed against
    // code the quit kept from compiling, and will not run anyway.
    if (!GenericScript::CompileDeferred()) {
      ClearScriptMessages();
      tvkRWseek(stream, position, SEEK_SET);
      return;
    }
    script->Compile(true, true);
    // The author hears of a script that cannot run, with its lines.
    if (!script->IsValid())
      tvkLog(TVK_LOG_WARNING, "SCRIPT", "the script \"%s\" does not compile and will not run:\n%s",
             tvkString(scriptName).GetCharBuf(), tvkString(GetScriptOutput()).GetCharBuf());
    ClearScriptMessages();
  }
  tvkRWseek(stream, position, SEEK_SET);
}

namespace {

Script* FindScript(const char* name) {
  GameControl* game = TheGameControl();
  if (!game || !name) return nullptr;
  tvkString key(name);
  if (Script** found = game->scripts.Find(key)) return *found;
  std::string prefixed = std::string("ex") + name;
  Script** found = game->scripts.Find(tvkString(prefixed.c_str()));
  return found ? *found : nullptr;
}

void LoadOnDemand(const char* name) {
  if (name) LoadScriptOnDemand(tvkString(name));
}

bool RunScript(Script* script, const char* name, Actor* eventActor, Actor* collideActor) {
  if (!script || !LiveScripts().Find(script)) script = FindScript(name);
  return script && script->Execute(eventActor, collideActor) != 0;
}

bool RunCondition(const char* name, Actor* eventActor, Actor* collideActor, int* result) {
  Script* script = FindScript(name);
  if (!script) return false;
  script->Execute(eventActor, collideActor);
  if (result) *result = ScriptConditionalResult();
  return true;
}

void RemoveScript(const char* name) {
  GameControl* game = TheGameControl();
  if (!game || !name) return;
  tvkString key(name);
  Script** found = game->scripts.Find(key);
  if (!found) return;
  Script* script = *found;
  game->scripts.Remove(key);
  delete script;
}

// Only a script whose compilation failed reports its messages: the report
// is judged by the failure itself, not by the words of a warning.
const char* CompileMessages(const char* name, bool force) {
  static std::string messages;
  Script* script = FindScript(name);
  if (!script) return nullptr;
  if (script->IsValid() && !force) return nullptr;
  script->Compile(true, true);
  messages = tvkString(GetScriptOutput()).GetCharBuf();
  ClearScriptMessages();
  return script->IsValid() ? nullptr : messages.c_str();
}

void DeleteScript(Script* script) { delete script; }

void OldScriptRead(const stPendingScriptText& record) {
  GameControl* game = TheGameControl();
  if (!game) return;
  Script* script = new Script;
  script->SetName(record.name);
  script->SetText(record.text);
  if (Script** old = game->scripts.Find(record.name)) {
    delete *old;
    game->scripts.Remove(record.name);
  }
  game->scripts.Add(record.name, script);
}

// Old games name actors their scripts use before they run: a script that
// failed is compiled once more with those names declared.
void CompileLoadedScripts() {
  GameControl* game = TheGameControl();
  if (!game) return;
  std::vector<Script*> scripts;
  GlMapIterator<tvkString, Script*, GlStringHash> it(game->scripts);
  for (it.Begin(); !it.Done(); it.Next()) scripts.push_back(it.Value());
  for (Script* script : scripts) script->Compile(false, false);
  tvkLogGameDataScope onceAScript;  // each failed script is named, however many
  for (Script* script : scripts) {
    if (script->IsValid()) continue;
    script->Compile(true, true);
    if (!script->IsValid())
      tvkLog(TVK_LOG_WARNING, "SCRIPT", "the script \"%s\" does not compile and will not run:\n%s",
             tvkString(script->GetName()).GetCharBuf(), tvkString(GetScriptOutput()).GetCharBuf());
    ClearScriptMessages();
  }
}

}  // namespace

void InstallScriptHooks() {
  ActionScriptHooks hooks = {};
  hooks.findScript = FindScript;
  hooks.loadScriptOnDemand = LoadOnDemand;
  hooks.runScript = RunScript;
  hooks.runCondition = RunCondition;
  hooks.removeScript = RemoveScript;
  hooks.compileMessages = CompileMessages;
  SetActionScriptHooks(hooks);
  ScriptLoadHooks loadHooks = CurrentScriptLoadHooks();
  loadHooks.oldScriptRead = OldScriptRead;
  loadHooks.compileLoadedScripts = CompileLoadedScripts;
  loadHooks.deleteScript = DeleteScript;
  loadHooks.playStarting = ClearScriptMessages;
  SetScriptLoadHooks(loadHooks);
  InstallGenericScriptHooks();
}

// }===
