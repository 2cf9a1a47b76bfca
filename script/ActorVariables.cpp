// ActorVariables: declaration, binding and rebuilding of the actor variables.
#include "script/ActorVariables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorBindingHooks.h"
#include "actors/LoadStopPoll.h"
#include "actors/stActorVars.h"
#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "game/GameControl.h"
#include "game/GameScriptNameHooks.h"
#include "game/VariableDeclaration.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "script/ScriptEngine.h"
#include "script/ScriptPrelude.h"

namespace {

// One field binding: the cell whose three words are re-pointed, and where
// its field lies in a block.
struct stVarBinding {
  val_t* cell;
  int offset;
  int size;
};

// The built-in actor variables, in binding order. Pointer variables (text,
// name, clonename) have no "@" address: their value is the pointer.
struct stBuiltInVariable {
  const char* type;
  const char* name;
  int offset;
  int size;
  bool pointer;
};
const stBuiltInVariable kBuiltIns[kBuiltInActorBindings] = {
    {"double", "x", 0, 8, false},
    {"double", "y", 8, 8, false},
    {"double", "xprevious", 16, 8, false},
    {"double", "yprevious", 24, 8, false},
    {"double", "xscreen", 32, 8, false},
    {"double", "yscreen", 40, 8, false},
    {"double", "r", 48, 8, false},
    {"double", "g", 56, 8, false},
    {"double", "b", 64, 8, false},
    {"double", "transp", 72, 8, false},
    {"double", "pathxpos", 80, 8, false},
    {"double", "pathypos", 88, 8, false},
    {"double", "animpos", 96, 8, false},
    {"int", "animindex", 104, 4, false},
    {"int", "nframes", 108, 4, false},
    {"double", "angle", 112, 8, false},
    {"double", "xvelocity", 120, 8, false},
    {"double", "yvelocity", 128, 8, false},
    {"double", "directional_velocity", 136, 8, false},
    {"int", "width", 144, 4, false},
    {"int", "height", 148, 4, false},
    {"double", "textNumber", 152, 8, false},
    {"char *", "text", 160, stActorVars::kTextSize, true},
    {"const char *", "name", 416, stActorVars::kNameSize, true},
    {"const char *", "clonename", 449, stActorVars::kCloneNameSize, true},
    {"const long", "cloneindex", 492, 4, false},
};

typedef GlMap<tvkString, char, GlStringHash> UserVariableMap;

UserVariableMap& UserVariables() {
  static UserVariableMap* variables = new UserVariableMap(64, 60);  // lives as long as the process
  return *variables;
}

// Names of variables declared as named actor variables, so that they can
// follow the default block when it moves.
UserVariableMap& NamedVariables() {
  static UserVariableMap* names = new UserVariableMap(64, 60);
  return *names;
}

// The user variables' names in the order the game declares them (the map
// keeps no order): what is said of them lists them so.
std::vector<std::string>& DeclarationOrder() {
  static std::vector<std::string>* names = new std::vector<std::string>;
  return *names;
}

// Names already refused, so that each is reported once.
UserVariableMap& RefusedNames() {
  static UserVariableMap* names = new UserVariableMap(64, 60);
  return *names;
}

std::vector<stVarBinding>& Bindings() {
  static std::vector<stVarBinding>* bindings = new std::vector<stVarBinding>;
  return *bindings;
}

// Actor variables the set-up could not declare because the scripts' global
// names are used up; said once, in one line, when the set-up ends.
std::vector<std::string>& NamesLeftOut() {
  static std::vector<std::string>* names = new std::vector<std::string>;
  return *names;
}

// Whether the declaration just refused was refused for want of a global
// name. The texts compiled here are the set-up's own, so the message can
// only be the interpreter's; it is taken out, as the line said at the end
// replaces it.
bool GlobalNamesRanOut() {
  bool ranOut = GetScriptOutput().Find("Too many global variables", 0) >= 0;
  if (ranOut) ClearScriptMessages();
  return ranOut;
}

void NoteLeftOut(const std::string& name) {
  std::vector<std::string>& names = NamesLeftOut();
  for (const std::string& known : names)
    if (known == name) return;
  names.push_back(name);
}

// One line for a set-up that left variables out; the same line again (the
// set-up runs at every load and clear) is not repeated.
void ReportNamesLeftOut() {
  static std::string* lastReport = new std::string;
  std::vector<std::string>& names = NamesLeftOut();
  if (names.empty()) {
    lastReport->clear();
    return;
  }
  std::string list;
  for (const std::string& declared : DeclarationOrder())
    if (std::find(names.begin(), names.end(), declared) != names.end())
      list += (list.empty() ? "" : ", ") + declared;
  std::string report =
      "the scripts' global names are used up (at most 65536 variables and functions, the names of "
      "the games played before included): ";
  report += names.size() == 1 ? "the actor variable " + list + " is not declared"
                              : "the actor variables " + list + " are not declared";
  names.clear();
  if (report == *lastReport) return;
  *lastReport = report;
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s", report.c_str());
}

// A load's steps stop between two names once a quit ends the game (the
// game is not played on); other callers pass no poll and go to the end.
bool StopAsked(LoadStopPoll* stop) { return stop && stop->QuitRequested(); }

val_t* parentCell = 0;
val_t* creatorCell = 0;
script_addr_t collideBlock = 0;
void (*bindingStackReset)() = 0;

// Host cells the measuring texts write into (script memory).
int32_t* HostCell(script_addr_t* address) {
  static script_addr_t cellAddress = 0;
  static int32_t* cell = static_cast<int32_t*>(script_bind_host_variable(8, &cellAddress));
  *address = cellAddress;
  return cell;
}

std::string NameText(const tvkString& name) {
  tvkString copy = name;
  const char* text = copy.GetCharBuf();
  return text ? std::string(text) : std::string();
}

void WriteArea(val_t* cell, uint32_t address, uint32_t size) {
  if (!cell) return;
  cell->p.p = address;
  cell->p.sp = address;
  cell->p.ep = address + size;
}

uint32_t BlockSizeNow() { return uint32_t(stActorVars::BlockSize()); }

// Whether a name is a variable bound to a whole actor block: a reference
// to a structure (the script type Actor, old or new).
bool IsActorVariable(const char* name) {
  return interp_symbol_kind(name) == interp_symbol_structure_reference;
}

bool IsBuiltInName(const char* name) {
  for (const stBuiltInVariable& variable : kBuiltIns)
    if (strcmp(variable.name, name) == 0) return true;
  return false;
}

// A name that cannot be a script variable is reported once, with why.
bool RefuseOnce(const char* name, const char* what, const char* why) {
  tvkString key(name ? name : "");
  if (RefusedNames().Find(key)) return false;
  RefusedNames().Add(key, 1);
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s \"%s\" gets no script variable: %s", what, name ? name : "", why);
  return false;
}

bool AcceptableActorName(const char* name) {
  if (!name || !name[0]) return false;
  if (!IsScriptIdentifier(name)) return RefuseOnce(name, "actor name", "not a script identifier");
  return true;
}

bool AcceptableUserVariable(const std::string& name, int kind) {
  const char* text = name.c_str();
  if (!IsScriptIdentifier(text)) return RefuseOnce(text, "actor variable", "not a script identifier");
  if (IsBuiltInName(text)) return RefuseOnce(text, "actor variable", "a built-in actor variable has that name");
  if (kind < kActorVariableLong || kind > kActorVariableString)
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "actor variable \"%s\" has unknown kind %d: a member without a variable",
           text, kind);
  return true;
}

int UserFieldSize(int kind) {
  switch (kind) {
    case kActorVariableDouble: return 8;
    case kActorVariableString: return stActorVars::kTextSize;
    default: return 4;
  }
}

int FieldSizeOf(int index, const char* name) {
  if (index >= 0 && index < kBuiltInActorBindings) return kBuiltIns[index].size;
  return UserFieldSize(UserActorVariableKind(name));
}

void NotifyBindingTableChanged() {
  if (bindingStackReset) bindingStackReset();
}

// Whether an Actor variable has the current script type Actor (and not the
// one a rebuild replaced).
bool HasCurrentActorType(const char* name) { return interp_refers_to_type(name, "Actor"); }

// Declares an Actor variable at the default block. One of an older Actor
// type goes first: declaring it again would be refused as a conflicting
// redeclaration.
void DeclareSharedActorVariable(const char* name) {
  if (interp_symbol_kind(name) != interp_symbol_none && !HasCurrentActorType(name))
    RemoveScriptSymbol(name, false);
  interp_compile_format("Actor %s @ %ld;", name, long(DefaultActorBlock()));
}

void DeclareBuiltInVariables() {
  script_addr_t initial = InitialActorBlock();
  for (int i = 0; i < kBuiltInActorBindings; ++i) {
    const stBuiltInVariable& variable = kBuiltIns[i];
    int failed = variable.pointer ? interp_compile_format("%s%s;", variable.type, variable.name)
                                  : interp_compile_format("%s %s @ %ld;", variable.type, variable.name,
                                                          long(initial + variable.offset));
    if (failed) continue;
    RegisterVariableBinding(variable.name, i, variable.offset);
  }
}

// The offset of a user variable in the script type Actor, measured by the
// interpreter: -1 when it cannot be measured.
int MeasureMemberOffset(const char* name, int32_t* cell) {
  *cell = -1;
  SetScriptTopLevelRuns(true);
  interp_compile_format("_tvkActor_offset1 = (char *)&_tvk_Actor.%s - (char *)&_tvk_Actor;", name);
  SetScriptTopLevelRuns(false);
  return *cell;
}

void DeclareUserVariables(LoadStopPoll* stop) {
  script_addr_t cellAddress = 0;
  int32_t* cell = HostCell(&cellAddress);
  if (!cell) return;
  interp_compile_format("long _tvkActor_offset1 @ %ld;\t\t\t\t\t Actor _tvk_Actor;", long(cellAddress));
  script_addr_t initial = InitialActorBlock();
  int blockSize = stActorVars::BlockSize();
  int index = kBuiltInActorBindings;
  GlMapIterator<tvkString, char, GlStringHash> it(UserVariables());
  for (it.Begin(); !it.Done() && !StopAsked(stop); it.Next(), ++index) {
    std::string name = NameText(it.Key());
    int kind = it.Value();
    int offset = MeasureMemberOffset(name.c_str(), cell);
    if (offset < 0 && GlobalNamesRanOut()) NoteLeftOut(name);
    if (offset < stActorVars::kBuiltInSize || offset + UserFieldSize(kind) > blockSize) continue;
    int failed = -1;
    if (kind == kActorVariableLong)
      failed = interp_compile_format("long %s @ %ld;", name.c_str(), long(initial + offset));
    else if (kind == kActorVariableDouble)
      failed = interp_compile_format("double %s @ %ld;", name.c_str(), long(initial + offset));
    else if (kind == kActorVariableString)
      failed = interp_compile_format("char *%s;", name.c_str());
    if (!failed) RegisterVariableBinding(name.c_str(), index, offset);
    else if (GlobalNamesRanOut())
      NoteLeftOut(name);
  }
  RemoveScriptSymbol("_tvkActor_offset1", false);
  RemoveScriptSymbol("_tvk_Actor", false);
}

// The actors whose blocks follow a new block size: every actor of the
// actors-by-name map that the controller still holds.
std::vector<Actor*> ActorsWithBlocks() {
  std::vector<Actor*> actors;
  GameControl* controller = TheGameControl();
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) {
      Actor* actor = it.Current();
      if (actor && (!controller || controller->IsValidActor(actor))) actors.push_back(actor);
    }
  }
  return actors;
}

// Named variables left at the old default block (names of actors that do
// not run) follow it to its new place; outside game mode they are declared
// again with the new Actor type, as the variables of actors are.
void FollowDefaultBlock(script_addr_t oldDefault, LoadStopPoll* stop) {
  script_addr_t now = DefaultActorBlock();
  std::vector<std::string> names;
  GlMapIterator<tvkString, char, GlStringHash> it(NamedVariables());
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(NameText(it.Key()));
  for (const std::string& name : names) {
    if (StopAsked(stop)) return;
    val_t* cell = IsActorVariable(name.c_str()) ? FindScriptVariableCell(name.c_str()) : 0;
    if (!cell || cell->p.p != oldDefault) continue;
    if (!InGameModeNow() && !HasCurrentActorType(name.c_str())) {
      RemoveScriptSymbol(name.c_str(), false);
      interp_compile_format("Actor %s @ %ld;", name.c_str(), long(now));
      cell = FindScriptVariableCell(name.c_str());
    }
    WriteArea(cell, now, BlockSizeNow());
  }
}

void DeclareActorVariablesUntil(LoadStopPoll* stop);

// Steps shared by rebuilding and resetting once the new Actor type stands.
void ApplyNewActorType(LoadStopPoll* stop) {
  int size = ComputeActorStructSize();
  stActorVars::SetBlockSize(size);
  size = stActorVars::BlockSize();
  for (Actor* actor : ActorsWithBlocks()) {
    actor->ResizeVariableBlocks(size);
    if (interp_symbol_kind(actor->GetNameText()) != interp_symbol_none) {
      RemoveNamedActorVariable(actor);
      BindNamedActorVariable(actor, 0);
    }
  }
  script_addr_t oldDefault = DefaultActorBlock();
  ResizeSharedActorBlocks(size);
  FollowDefaultBlock(oldDefault, stop);
  DeclareActorVariablesUntil(stop);
  RegisterActorBuiltins();
  NotifyBindingTableChanged();
}

void ReplaceActorType(const std::string& text) {
  ClearScriptMessages();
  RemoveScriptSymbol("stActorVars", false);
  RemoveScriptSymbol("Actor", false);
  interp_compile_format("%s", text.c_str());
}

bool AddUserVariable(const std::string& name, int kind) {
  if (!AcceptableUserVariable(name, kind)) return false;
  if (!UserVariables().Find(tvkString(name.c_str()))) DeclarationOrder().push_back(name);
  UserVariables().Add(tvkString(name.c_str()), char(kind));
  return true;
}

// {=== Hook entries: each starts the engine first (nothing when started).
// Until the engine starts no script can name an actor: the start binds
// every running actor (CatchUpWithLoadedGame).
void BindNamedFromActor(Actor* actor) {
  if (ScriptEngineStarted()) BindNamedActorVariable(actor, 0);
}
void UnbindFromActor(const char* name) {
  if (ScriptEngineStarted()) UnbindActorVariable(name);
}
void RemoveFromActor(const char* name) {
  if (ScriptEngineStarted()) RemoveNamedActorVariableByName(name);
}
void LoadFromList(const std::vector<stPendingActorVariable>& variables, bool appending) {
  if (variables.empty() && !ScriptEngineStarted()) return;
  InitScriptEngine();
  LoadActorVariableList(variables, appending);
}
void DeclareActorTableName(const char* name) {
  if (!ScriptEngineStarted() || !AcceptableActorName(name) || interp_symbol_declared(name)) return;
  BindNamedActorVariable(0, name);
}
void ForgetActorTableName(const char* name) {
  if (ScriptEngineStarted() && IsActorVariable(name)) RemoveScriptSymbol(name, false);
}
void ResetFromClear() {
  if (ScriptEngineStarted()) ResetActorVariables();
}
bool CompileGameVariable(const char* text) {
  InitScriptEngine();
  return interp_compile_format("%s", text) == 0;
}
void ForgetGameVariable(const char* name) { RemoveScriptSymbol(name, false); }
// }===

}  // namespace

namespace {

void DeclareActorVariablesUntil(LoadStopPoll* stop) {
  std::vector<stVarBinding>& bindings = Bindings();
  size_t count = size_t(kBuiltInActorBindings + UserVariables().numItems);
  bool resized = bindings.size() != count;
  bindings.assign(count, stVarBinding{0, 0, 0});
  DeclareBuiltInVariables();
  DeclareUserVariables(stop);
  DeclareSharedActorVariable("collide");
  DeclareSharedActorVariable("parent");
  DeclareSharedActorVariable("creator");
  parentCell = FindScriptVariableCell("parent");
  creatorCell = FindScriptVariableCell("creator");
  ReportNamesLeftOut();
  // Until the first run binds them, the fields refer to the initial block.
  for (stVarBinding& binding : bindings) WriteArea(binding.cell, InitialActorBlock() + binding.offset, binding.size);
  if (resized) NotifyBindingTableChanged();
}

void ResetActorVariablesUntil(LoadStopPoll* stop) {
  GlMapIterator<tvkString, char, GlStringHash> it(UserVariables());
  std::vector<std::string> names;
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(NameText(it.Key()));
  for (const std::string& name : names) RemoveScriptSymbol(name.c_str(), false);
  UserVariables().Clear();
  DeclarationOrder().clear();
  ReplaceActorType(std::string(ActorStructHead()) + ActorStructTail());
  ApplyNewActorType(stop);
}

void RebuildActorStructUntil(LoadStopPoll* stop) {
  std::string text = ActorStructHead();
  GlMapIterator<tvkString, char, GlStringHash> it(UserVariables());
  for (it.Begin(); !it.Done(); it.Next()) {
    std::string name = NameText(it.Key());
    if (it.Value() == kActorVariableDouble)
      text += "double " + name + ";";
    else if (it.Value() == kActorVariableString)
      text += "char " + name + "[MAX_SCRIPTTEXT];";
    else
      text += "long " + name + ";";
  }
  text += ActorStructTail();
  ReplaceActorType(text);
  ApplyNewActorType(stop);
}

}  // namespace

void DeclareActorVariables() { DeclareActorVariablesUntil(nullptr); }

void RegisterVariableBinding(const char* name, int index, int offset) {
  std::vector<stVarBinding>& bindings = Bindings();
  if (index < 0 || size_t(index) >= bindings.size()) return;
  val_t* cell = FindScriptVariableCell(name);
  if (!cell) return;
  bindings[size_t(index)] = stVarBinding{cell, offset, FieldSizeOf(index, name)};
}

val_t* FindScriptVariableCell(const char* name) { return interp_reference_cell(name); }

void BindActorVariables(Actor* eventActor, Actor* collideActor) {
  script_addr_t block = eventActor ? eventActor->VarsAddress() : DefaultActorBlock();
  for (const stVarBinding& binding : Bindings())
    if (binding.cell) WriteArea(binding.cell, block + uint32_t(binding.offset), uint32_t(binding.size));
  if (!collideActor) return;
  collideBlock = collideActor->VarsAddress();
  BindNamedActorVariable(collideActor, "collide");
}

void BindNamedActorVariable(Actor* actor, const char* name) {
  char actorName[stActorVars::kNameSize];
  script_addr_t block;
  if (!name) {
    if (!actor || !actor->Vars()) return;
    block = actor->VarsAddress();
    const char* field = actor->Vars()->name;
    size_t length = strnlen(field, sizeof actorName - 1);
    memcpy(actorName, field, length);
    actorName[length] = 0;
    name = actorName;
  } else {
    block = actor ? actor->VarsAddress() : DefaultActorBlock();
  }
  if (!block || !AcceptableActorName(name)) return;
  if (!interp_symbol_declared(name)) {
    if (interp_compile_format("Actor %s @ %ld;", name, long(block)) != 0) return;
    NamedVariables().Add(tvkString(name), 1);
  }
  if (!IsActorVariable(name)) {
    RefuseOnce(name, "actor name", "the script already uses that name for something else");
    return;
  }
  WriteArea(FindScriptVariableCell(name), block, BlockSizeNow());
}

void UnbindActorVariable(const char* name) {
  if (!IsActorVariable(name)) return;
  WriteArea(FindScriptVariableCell(name), DefaultActorBlock(), BlockSizeNow());
}

void RemoveNamedActorVariable(Actor* actor) {
  if (actor) RemoveNamedActorVariableByName(actor->GetNameText());
}

void RemoveNamedActorVariableByName(const char* name) {
  if (InGameModeNow() || !name) return;
  // Only a variable named after an actor goes; the shared ones stay.
  if (!strcmp(name, "collide") || !strcmp(name, "parent") || !strcmp(name, "creator")) return;
  if (!IsActorVariable(name)) return;
  RemoveScriptSymbol(name, false);
  NamedVariables().Remove(tvkString(name));
}

void BindParentVariable(script_addr_t block) {
  WriteArea(parentCell, block ? block : DefaultActorBlock(), BlockSizeNow());
}

void BindCreatorVariable(script_addr_t block) {
  WriteArea(creatorCell, block ? block : DefaultActorBlock(), BlockSizeNow());
}

script_addr_t CurrentCollideBlock() { return collideBlock; }
void SetCurrentCollideBlock(script_addr_t block) { collideBlock = block; }

int SavedBindingWordCount() { return int(Bindings().size()) + 2; }

uint32_t BindingWord(int index) {
  const std::vector<stVarBinding>& bindings = Bindings();
  int count = int(bindings.size());
  const val_t* cell = 0;
  if (index >= 0 && index < count) cell = bindings[size_t(index)].cell;
  else if (index == count) cell = parentCell;
  else if (index == count + 1) cell = creatorCell;
  return cell ? cell->p.p : 0;
}

void RestoreBindingWord(int index, uint32_t address) {
  const std::vector<stVarBinding>& bindings = Bindings();
  int count = int(bindings.size());
  if (index >= 0 && index < count)
    WriteArea(bindings[size_t(index)].cell, address, uint32_t(bindings[size_t(index)].size));
  else if (index == count)
    WriteArea(parentCell, address, BlockSizeNow());
  else if (index == count + 1)
    WriteArea(creatorCell, address, BlockSizeNow());
}

void SetBindingStackResetHook(void (*reset)()) { bindingStackReset = reset; }

bool LoadActorVariables(SDL_RWops* stream, bool append) {
  std::vector<stPendingActorVariable> variables;
  bool complete = false;
  uint16_t count = 0;
  if (stream && SDL_RWread(stream, &count, 2, 1) == 1) {
    count = SDL_SwapLE16(count);
    complete = true;
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t length = 0;
      if (SDL_RWread(stream, &length, 2, 1) != 1) { complete = false; break; }
      std::string bytes(SDL_SwapLE16(length), '\0');
      uint8_t kind = 0;
      if ((!bytes.empty() && SDL_RWread(stream, &bytes[0], bytes.size(), 1) != 1) ||
          SDL_RWread(stream, &kind, 1, 1) != 1) {
        complete = false;
        break;
      }
      stPendingActorVariable variable;
      variable.name = tvkString(bytes.c_str());  // the name ends at its first zero
      variable.kind = kind;
      variables.push_back(variable);
    }
  }
  if (!complete)
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "actor variable list cut short after %u of %u variables",
           unsigned(variables.size()), unsigned(count));
  LoadActorVariableList(variables, append);
  return complete;
}

void LoadActorVariableList(const std::vector<stPendingActorVariable>& variables, bool append) {
  LoadStopPoll stop;
  if (!append && UserVariables().numItems > 0) ResetActorVariablesUntil(&stop);
  for (const stPendingActorVariable& variable : variables) AddUserVariable(NameText(variable.name), variable.kind);
  if (UserVariables().numItems > 0) RebuildActorStructUntil(&stop);
}

void ResetActorVariables() { ResetActorVariablesUntil(nullptr); }

void RebuildActorStruct() { RebuildActorStructUntil(nullptr); }

int ComputeActorStructSize() {
  static const char* const kMeasuringNames[] = {"_tvkActors1", "_tvkt", "_tvkActorAlign"};
  for (const char* name : kMeasuringNames) RemoveScriptSymbol(name, false);
  script_addr_t cellAddress = 0;
  int32_t* cell = HostCell(&cellAddress);
  if (!cell) return stActorVars::kBuiltInSize;
  *cell = 0;
  SetScriptTopLevelRuns(true);
  interp_compile_format(
      "long _tvkActors1 @ %ld;\t\t\t\t\t\t\t\t\t\t\t\t  \t\t\t\t\t struct _tvkActorAlign {\t\t\t\t\t Actor a;"
      "\t\t\t\t\t char b;\t\t\t\t\t };\t\t\t\t\t \t\t\t\t\t struct _tvkActorAlign _tvkt;\t\t\t\t\t "
      "_tvkActors1 = (char *)&_tvkt.b - (char *)&_tvkt.a;",
      long(cellAddress));
  SetScriptTopLevelRuns(false);
  for (const char* name : kMeasuringNames) RemoveScriptSymbol(name, false);
  int size = *cell;
  if (size >= stActorVars::kBuiltInSize) return size;
  // A compilation that found no global name for its own leaves the cell
  // short, and so does one that found no memory.
  if (GlobalNamesRanOut()) {
    GlMapIterator<tvkString, char, GlStringHash> it(UserVariables());
    for (it.Begin(); !it.Done(); it.Next()) NoteLeftOut(NameText(it.Key()));
  } else {
    tvkLog(TVK_LOG_WARNING, "SCRIPT",
           "script memory is full: the game's actor variables could not be set up, actors keep only "
           "the built-in ones");
  }
  return size;
}

void CatchUpWithLoadedGame() {
  GameControl* controller = TheGameControl();
  LoadStopPoll stop;
  if (controller && controller->gameFileVersion >= 13) {
    std::vector<std::string> names;
    GlMapIterator<tvkString, stActorState, GlStringHash> it(controller->actorStates);
    for (it.Begin(); !it.Done(); it.Next()) names.push_back(NameText(it.Key()));
    for (const std::string& name : names) {
      if (stop.QuitRequested()) return;
      DeclareActorTableName(name.substr(0, name.find('.')).c_str());
    }
  }
  for (Actor* actor : ActorsWithBlocks()) {
    if (stop.QuitRequested()) return;
    if (actor->IsRunning()) BindNamedActorVariable(actor, 0);
  }
}

int UserActorVariableCount() { return int(UserVariables().numItems); }

int UserActorVariableKind(const char* name) {
  const char* kind = name ? UserVariables().Find(tvkString(name)) : 0;
  return kind ? int(*kind) : -1;
}

int CurrentActorBlockSize() { return stActorVars::BlockSize(); }

void InstallActorVariableHooks() {
  ActorBindingHooks actorHooks = {};
  actorHooks.bindNamed = BindNamedFromActor;
  actorHooks.unbind = UnbindFromActor;
  actorHooks.removeNamed = RemoveFromActor;
  SetActorBindingHooks(actorHooks);
  GameScriptNameHooks gameHooks = {};
  gameHooks.loadActorVariables = LoadFromList;
  gameHooks.declareActorName = DeclareActorTableName;
  gameHooks.forgetActorName = ForgetActorTableName;
  gameHooks.resetActorVariables = ResetFromClear;
  SetGameScriptNameHooks(gameHooks);
  VariableDeclarationHooks variableHooks = CurrentVariableDeclarationHooks();
  variableHooks.compileDeclaration = CompileGameVariable;
  variableHooks.forgetSymbol = ForgetGameVariable;
  SetVariableDeclarationHooks(variableHooks);
}
