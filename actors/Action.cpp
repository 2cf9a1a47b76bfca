// Event tables: filing records, reading Action records, sharing by reference
// count, inheritance queries and the module maps.
#include "actors/Action.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actors/ActionChainLoad.h"
#include "actors/ActionGameLink.h"
#include "actors/ActionScriptHooks.h"
#include "foundation/PrintableName.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/StoredString.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

// Game-file versions that change the Action record.
constexpr uint32_t kFirstOutOfViewVersion = 28;
constexpr uint32_t kLastParentlessVersion = 40;
constexpr uint32_t kLastUncompressedVersion = 16;

// Whether the record is a script record whose script the controller keeps.
bool IsScriptRecord(const stAction* record) {
  return record->actionKind == kActionScriptEditor || record->actionKind == kActionConditionalAction;
}

// Actions read on demand whose records were found damaged, one reference
// each, by the offset of their record (see LoadByName): a game may hold
// thousands, each looked up on every load by name. Never destroyed: actors
// may outlive static destruction order.
using DamagedActionMap = std::unordered_map<uint32_t, Action*>;
DamagedActionMap& DamagedActions() {
  static DamagedActionMap* held = new DamagedActionMap;
  return *held;
}

// The offsets of the records refused whole: each is read, and its refusal
// said, once, however often its names are asked for.
std::unordered_set<uint32_t>& RefusedRecords() {
  static std::unordered_set<uint32_t>* refused = new std::unordered_set<uint32_t>;
  return *refused;
}

uint64_t chainLinksLookedUp = 0;

// Kept chain answers are current while their epoch is this one (never 0).
uint64_t chainEpoch = 1;

// Parent names a kept answer found no Action for in this epoch: an Action
// entered under one of them lengthens those chains.
GlMap<tvkString, char, GlStringHash>& UnresolvedParentNames() {
  static GlMap<tvkString, char, GlStringHash>* names = new GlMap<tvkString, char, GlStringHash>;
  return *names;
}

void NewChainEpoch() {
  ++chainEpoch;
  UnresolvedParentNames().Clear();
}

}  // namespace

Action::ActionMap& Action::GetActionMap() {
  static ActionMap map;
  return map;
}

Action::ActionMap& Action::GetKeyDownActions() {
  static ActionMap map;
  return map;
}

Action::ActionMap& Action::GetKeyUpActions() {
  static ActionMap map;
  return map;
}

Action::Action() {}

Action::Action(const tvkString& actorName) : name(actorName) { EnterInMap(name, this); }

Action::~Action() {
  bool keepScripts = ActionKeepsScriptsOnDelete();
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  stAction* record = firstRecord;
  while (record) {
    stAction* next = record->next;
    if (!keepScripts && IsScriptRecord(record) && hooks.removeScript) {
      hooks.removeScript(record->params.script.name);
    }
    delete record;
    record = next;
  }
  firstRecord = lastRecord = nullptr;
  RemoveFromModuleMaps();
  // One deleted without its releases (a test's or a tool's clean-up) is no
  // longer held for its damage.
  if (foundDamaged && recordOffset != 0) {
    DamagedActionMap::iterator held = DamagedActions().find(recordOffset);
    if (held != DamagedActions().end() && held->second == this) DamagedActions().erase(held);
  }
  Action* parent = retainedParent;
  retainedParent = nullptr;
  if (parent) parent->Release();
}

// Only the entries that still name this Action: a later Action loaded under
// the same name keeps its own.
void Action::RemoveFromModuleMaps() {
  ActionMap* maps[] = {&GetActionMap(), &GetKeyDownActions(), &GetKeyUpActions()};
  for (ActionMap* map : maps) {
    Action** entry = map->Find(name);
    if (!entry || *entry != this) continue;
    if (map == &GetActionMap()) MapEntryChanging(name);
    map->Remove(name);
  }
}

void Action::EnterInMap(const tvkString& actorName, Action* action) {
  MapEntryChanging(actorName);
  GetActionMap().Add(actorName, action);
}

// ---- Filing ----------------------------------------------------------------

Action::RecordList* Action::ListFor(stAction* record, bool create) {
  stEvent& event = record->event;
  auto entry = [create](NameTable& table, const char* key) {
    return create ? table.FindOrAdd(tvkString(key)) : table.Find(key);
  };
  switch (event.kind) {
    case kEventDrawActor:
      return &drawActorList;
    case kEventMouseEnter:
      return &mouseEnterList;
    case kEventMouseLeave:
      return &mouseLeaveList;
    case kEventCreateActor:
      return &createActorList;
    case kEventDestroyActor:
      return &destroyActorList;
    case kEventOutOfVision:
      return &outOfVisionList;
    case kEventMoveFinish:
      return &moveFinishList;
    case kEventAnimationFinish:
      return entry(animationFinishTable, event.name);
    case kEventPathFinish:
      if (event.name[0] == 0) strcpy(event.name, kAnyPathKey);
      return entry(pathFinishTable, event.name);
    case kEventCollision:
      return entry(collisionTable, event.name);
    case kEventCollisionFinish:
      return entry(collisionFinishTable, event.name);
    case kEventTimer:
      return entry(timerTable, event.name);
    case kEventActivationEvent:
      return entry(activationTable, event.name);
    case kEventKeyDown:
      return create ? keyDownTable.FindOrAdd(event.keyCode) : keyDownTable.Find(event.keyCode);
    case kEventKeyUp:
      return create ? keyUpTable.FindOrAdd(event.keyCode) : keyUpTable.Find(event.keyCode);
    case kEventMouseButtonDown:
      return create ? mouseButtonDownTable.FindOrAdd(event.button)
                    : mouseButtonDownTable.Find(event.button);
    case kEventMouseButtonUp:
      return create ? mouseButtonUpTable.FindOrAdd(event.button)
                    : mouseButtonUpTable.Find(event.button);
    default:
      return nullptr;
  }
}

void Action::AddAction(stAction* record, RecordList* previous) {
  const stEvent& event = record->event;
  RecordList* list = ListFor(record, true);
  if (event.kind == kEventKeyDown) GetKeyDownActions().Add(name, this);
  if (event.kind == kEventKeyUp) GetKeyUpActions().Add(name, this);
  ChainEdited();
  if (list) {
    if (!previous) {
      list->PushBack(record);
    } else if (previous == list) {
      if (!list->Find(record)) list->PushBack(record);
    } else {
      previous->Remove(record);
      list->PushBack(record);
    }
  }
  if (event.kind == kEventCollision || event.kind == kEventCollisionFinish) {
    unsigned char* count = collisionNames.FindOrAdd(tvkString(event.name));
    if (count) ++*count;
    anyActorCollision =
        (collisionTable.Find(kAnyActorKey) || collisionFinishTable.Find(kAnyActorKey)) ? 1 : 0;
  }
}

void Action::AppendRecord(stAction* record) {
  record->next = nullptr;
  if (lastRecord) {
    lastRecord->next = record;
  } else {
    firstRecord = record;
  }
  lastRecord = record;
  AddAction(record, nullptr);
}

// ---- Loading ---------------------------------------------------------------

bool Action::Load(tvkRWops* stream) {
  // A table is read once (a damaged one is held, not read again): each of
  // its refused records is named, also past the log's repeat limit.
  tvkLogGameDataScope readOnce;
  uint32_t version = GetGameFileVersion();
  // The names are stored strings at every version (their layout follows the
  // version), never the zero-terminated stream strings of old files. A name
  // cut short by the end of the data leaves nothing to read the records
  // from: the whole table is refused, before it takes a name in the map.
  tvkString readName, readParent;
  if (!ReadStoredString(readName, stream, false)) return RefuseWhole("its name", soughtAs);
  if (version > kLastParentlessVersion && !ReadStoredString(readParent, stream, false))
    return RefuseWhole("its parent name", NameOfRefused(readName));
  // Without its counts a table is no empty table but a cut one.
  uint16_t readCount = 0, readSize = 0;
  if (!StreamReadLE16(stream, &readCount) || !StreamReadLE16(stream, &readSize))
    return RefuseWhole("its record count", NameOfRefused(readName));
  int outOfView = 0;
  if (version >= kFirstOutOfViewVersion && (outOfView = ReadStreamByte(stream)) < 0)
    return RefuseWhole("its out-of-view flag", NameOfRefused(readName));
  name = readName;
  // An earlier Action of the name that no actor or child holds would be
  // left unreachable by the replacement: it goes.
  Action** earlier = GetActionMap().Find(name);
  if (earlier && *earlier != this && (*earlier)->referenceCount == 0) delete *earlier;
  EnterInMap(name, this);
  parentName = readParent;
  ChainEdited();
  recordCount = readCount;
  uint16_t recordSize = readSize;
  outOfViewFlag = outOfView > 0 ? 1 : 0;
  if (parentName == name) RefuseCyclicParent();
  tvkString said = NameForMessages(name);

  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  for (int i = 0; i < recordCount; ++i) {
    // Each record needs at least its size word (or its bytes): a count that
    // runs past the data is refused rather than filled with empty records.
    // Old records are all raw: a record size of 0 would make records of
    // nothing, as many as the count says.
    int needed = version > kLastUncompressedVersion ? 2 : recordSize;
    int64_t left = StreamBytesLeft(stream);
    if (needed == 0 || (left >= 0 && left < needed)) {
      tvkLog(TVK_LOG_WARNING, "ACTION", "actions of \"%s\": %d of %d records present, the rest refused",
             said.GetCharBuf(), i, int(recordCount));
      foundDamaged = true;
      return false;
    }
    stAction* record = new stAction;
    bool refused = false, expandedShort = false;
    // A refused record has said why; the records after it cannot be found.
    if (!record->Load(stream, recordSize, &refused, said.GetCharBuf(), &expandedShort)) {
      delete record;
      foundDamaged = true;
      return false;
    }
    if (refused || expandedShort) foundDamaged = true;
    AppendRecord(record);
    if (IsScriptRecord(record)) {
      const char* scriptName = record->params.script.name;
      Script* script = hooks.findScript ? hooks.findScript(scriptName) : nullptr;
      if (!script && hooks.loadScriptOnDemand) {
        hooks.loadScriptOnDemand(scriptName);
        script = hooks.findScript ? hooks.findScript(scriptName) : nullptr;
      }
      if (record->actionKind == kActionScriptEditor) record->script = script;
    }
  }
  // The end mark: its records are whole, the table is kept, but it was cut.
  if (ReadStreamByte(stream) < 0) {
    tvkLog(TVK_LOG_WARNING, "ACTION", "actions of \"%s\": its end mark runs past the end of the game data",
           said.GetCharBuf());
    foundDamaged = true;
  }
  return true;
}

tvkString Action::NameOfRefused(const tvkString& readName) const {
  if (soughtAs.length > 0) return soughtAs;
  return IsPrintableName(readName) ? readName : tvkString();
}

tvkString Action::NameForMessages(const tvkString& ownName) const {
  return IsPrintableName(ownName) ? ownName : soughtAs;
}

bool Action::RefuseWhole(const char* what, tvkString tableName) {
  if (tableName.length > 0) {
    tvkLog(TVK_LOG_WARNING, "ACTION", "actions of \"%s\": %s runs past the end of the game data; the table refused",
           tableName.GetCharBuf(), what);
  } else {
    tvkLog(TVK_LOG_WARNING, "ACTION", "an action table: %s runs past the end of the game data; the table refused",
           what);
  }
  refusedWhole = true;
  foundDamaged = true;
  return false;
}

void Action::LoadAll(tvkRWops* stream) {
  uint16_t count = StreamReadLE16(stream);
  for (int i = 0; i < count; ++i) {
    Action* action = new Action;
    if (!action->Load(stream)) {
      // A table cut short holds nothing usable; it leaves the map as it goes.
      delete action;
      break;
    }
  }
  ReadStreamByte(stream);
  ActionChainLoad::RefuseNameCycles(GetActionMap());
}

Action* Action::LoadByName(const tvkString& actorName) {
  tvkRWops* stream = ActionGameStream();
  if (!stream) return nullptr;
  tvkString key(actorName);
  uint32_t offset = ActionRecordOffset(key.GetCharBuf());
  if (offset == 0) return nullptr;
  // A damaged record filed under several names is read, and its damage
  // said, once: the other names get the Action read from it.
  if (Action* damaged = HeldForDamageAt(offset)) return damaged;
  if (RefusedWholeAt(offset)) return nullptr;
  ActionChainLoad load(stream);
  return load.Run(offset, key);
}

Action* Action::HeldForDamageAt(uint32_t offset) {
  DamagedActionMap::const_iterator held = DamagedActions().find(offset);
  return held == DamagedActions().end() ? nullptr : held->second;
}

void Action::HoldForDamage() {
  if (recordOffset == 0 || HeldForDamageAt(recordOffset)) return;
  DamagedActions()[recordOffset] = Retain();
}

bool Action::RefusedWholeAt(uint32_t offset) { return RefusedRecords().count(offset) != 0; }

void Action::NoteRefusedWholeAt(uint32_t offset) { RefusedRecords().insert(offset); }

void Action::ReleaseDamagedActions() {
  RefusedRecords().clear();
  DamagedActionMap held;
  held.swap(DamagedActions());
  for (const DamagedActionMap::value_type& action : held) action.second->Release();
}

// ---- Sharing ---------------------------------------------------------------

Action* Action::Retain() {
  ++referenceCount;
  return this;
}

// The last reference to a child gives back its reference to the parent,
// and so on up the chain: a loop, not a call per link (a chain may be tens
// of thousands of Actions long).
void Action::Release() {
  for (Action* action = this; action;) {
    if (action->referenceCount <= 0) {
      tvkLog(TVK_LOG_ERROR, "ACTION", "actions of \"%s\" released more often than retained",
             action->name.GetCharBuf());
      return;
    }
    if (--action->referenceCount != 0) return;
    Action* parent = action->retainedParent;
    action->retainedParent = nullptr;
    delete action;
    action = parent;
  }
}

Action* Action::GetParent() const {
  if (parentName.length == 0) return nullptr;
  ++chainLinksLookedUp;
  Action** found = GetActionMap().Find(parentName);
  return found ? *found : nullptr;
}

uint64_t Action::ChainLinksLookedUp() { return chainLinksLookedUp; }

int Action::ChainLimit() { return GetActionMap().numItems + 1; }

bool Action::ChainFromReaches(const Action* start) const {
  int limit = ChainLimit();
  for (const Action* a = start; a; a = a->GetParent()) {
    if (a == this || --limit < 0) return true;
  }
  return false;
}

bool Action::RefuseCyclicParent() {
  if (parentName.length == 0) return false;
  bool cyclic = parentName == name || ChainFromReaches(GetParent());
  if (!cyclic) return false;
  DropParentForCycle();
  return true;
}

void Action::DropParentForCycle() {
  tvkString said = NameForMessages(name);
  if (IsPrintableName(parentName)) {
    tvkLog(TVK_LOG_WARNING, "ACTION",
           "actions of \"%s\": inheriting from \"%s\" would make a cycle; inheritance dropped",
           said.GetCharBuf(), parentName.GetCharBuf());
  } else {
    tvkLog(TVK_LOG_WARNING, "ACTION",
           "actions of \"%s\": inheriting from its parent would make a cycle; inheritance dropped",
           said.GetCharBuf());
  }
  parentName.Clear();
  ChainEdited();
  foundDamaged = true;
}

// ---- Queries ---------------------------------------------------------------

bool Action::Owns(ChainKind kind) const {
  switch (kind) {
    case kChainDrawActor: return OwnDrawActor();
    case kChainCreateActor: return OwnCreateActor();
    case kChainDestroyActor: return OwnDestroyActor();
    case kChainOutOfVision: return OwnOutOfVision();
    case kChainMouseEnter: return OwnMouseEnter();
    case kChainMouseLeave: return OwnMouseLeave();
    case kChainMoveFinish: return OwnMoveFinish();
    case kChainKeyDown: return OwnKeyDown();
    case kChainKeyUp: return OwnKeyUp();
    case kChainMouseButtonDown: return OwnMouseButtonDown();
    case kChainMouseButtonUp: return OwnMouseButtonUp();
    case kChainCollision: return OwnCollision();
    case kChainCollisionFinish: return OwnCollisionFinish();
    case kChainActivationEvent: return OwnActivationEvent();
    case kChainTimer: return OwnTimer();
    case kChainAnimationFinish: return OwnAnimationFinish();
    case kChainPathFinish: return OwnPathFinish();
    case kChainAnyActorCollision: return OwnAnyActorCollision();
    case kChainCollisionNames: return collisionNames.numItems > 0;
    default: return false;
  }
}

// ---- Kept chain answers ----------------------------------------------------

const Action::ChainAnswers* Action::Answers() const {
  if (answers.epoch != chainEpoch) WorkOutAnswers();
  return answers.cycles ? nullptr : &answers;
}

// One walk up from this Action to the first one whose answers are kept (or
// the chain's end), then the answers from the top down: each Action's
// answer for a kind is its parent, when the parent owns records of it, else
// the parent's own answer. A walk longer than there are Actions has met one
// twice: every Action of it leads into a cycle, and keeps only that.
void Action::WorkOutAnswers() const {
  std::vector<const Action*> walked;
  const Action* top = nullptr;
  bool cycles = false;
  size_t bound = size_t(ChainLimit());
  for (const Action* at = this;;) {
    walked.push_back(at);
    const Action* parent = at->GetParent();
    if (!parent) {
      if (at->parentName.length > 0) UnresolvedParentNames().Add(at->parentName, 1);
      break;
    }
    parent->feedsAnswersIn = chainEpoch;
    if (parent->answers.epoch == chainEpoch) {
      top = parent;
      cycles = parent->answers.cycles;
      break;
    }
    if (walked.size() >= bound) {
      cycles = true;
      break;
    }
    at = parent;
  }
  for (size_t i = walked.size(); i-- > 0;) {
    ChainAnswers& kept = walked[i]->answers;
    kept.epoch = chainEpoch;
    kept.cycles = cycles;
    if (cycles) continue;
    const Action* parent = i + 1 < walked.size() ? walked[i + 1] : top;
    for (int k = 0; k < kChainKinds; ++k) {
      ChainKind kind = ChainKind(k);
      kept.above[k] = !parent ? nullptr : parent->Owns(kind) ? const_cast<Action*>(parent) : parent->answers.above[k];
    }
  }
}

bool Action::ChainSettled() const { return answers.epoch == chainEpoch && !answers.cycles; }

void Action::ChainEdited() {
  answers.epoch = 0;
  if (feedsAnswersIn == chainEpoch) NewChainEpoch();
}

void Action::MapEntryChanging(const tvkString& actorName) {
  Action** entry = GetActionMap().Find(actorName);
  bool fed = entry && *entry && (*entry)->feedsAnswersIn == chainEpoch;
  if (fed || UnresolvedParentNames().Find(actorName)) NewChainEpoch();
}

Action* Action::NextUp(ChainKind kind) const {
  const ChainAnswers* kept = Answers();
  return kept ? kept->above[kind] : GetParent();
}

bool Action::AskUpChain(ChainKind kind, bool inherited) const {
  if (Owns(kind)) return true;
  if (!inherited) return false;
  if (const ChainAnswers* kept = Answers()) return kept->above[kind] != nullptr;
  int limit = ChainLimit() - 1;
  for (const Action* a = GetParent(); a && limit-- > 0; a = a->GetParent()) {
    if (a->Owns(kind)) return true;
  }
  return false;
}

bool Action::HasDrawActor(bool inherited) const { return AskUpChain(kChainDrawActor, inherited); }
bool Action::HasCreateActor(bool inherited) const { return AskUpChain(kChainCreateActor, inherited); }
bool Action::HasDestroyActor(bool inherited) const { return AskUpChain(kChainDestroyActor, inherited); }
bool Action::HasOutOfVision(bool inherited) const { return AskUpChain(kChainOutOfVision, inherited); }
bool Action::HasMouseEnter(bool inherited) const { return AskUpChain(kChainMouseEnter, inherited); }
bool Action::HasMouseLeave(bool inherited) const { return AskUpChain(kChainMouseLeave, inherited); }
bool Action::HasMoveFinish(bool inherited) const { return AskUpChain(kChainMoveFinish, inherited); }
bool Action::HasKeyDown(bool inherited) const { return AskUpChain(kChainKeyDown, inherited); }
bool Action::HasKeyUp(bool inherited) const { return AskUpChain(kChainKeyUp, inherited); }
bool Action::HasMouseButtonDown(bool inherited) const { return AskUpChain(kChainMouseButtonDown, inherited); }
bool Action::HasMouseButtonUp(bool inherited) const { return AskUpChain(kChainMouseButtonUp, inherited); }
bool Action::HasCollision(bool inherited) const { return AskUpChain(kChainCollision, inherited); }
bool Action::HasCollisionFinish(bool inherited) const { return AskUpChain(kChainCollisionFinish, inherited); }
bool Action::HasActivationEvent(bool inherited) const { return AskUpChain(kChainActivationEvent, inherited); }
bool Action::HasTimer(bool inherited) const { return AskUpChain(kChainTimer, inherited); }
bool Action::HasAnimationFinish(bool inherited) const { return AskUpChain(kChainAnimationFinish, inherited); }
bool Action::HasPathFinish(bool inherited) const { return AskUpChain(kChainPathFinish, inherited); }
bool Action::HasAnyActorCollision() const { return AskUpChain(kChainAnyActorCollision, true); }

void Action::RegisterKeyActions() {
  if (!OwnKeyDown() && HasKeyDown(true)) GetKeyDownActions().Add(name, this);
  if (!OwnKeyUp() && HasKeyUp(true)) GetKeyUpActions().Add(name, this);
}

void Action::ResolveScriptActions() {
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  ForEachAction(GetActionMap(), [&hooks](Action* action) {
    for (stAction* record = action->firstRecord; record; record = record->next) {
      if (record->actionKind != kActionScriptEditor) continue;
      record->script = hooks.findScript ? hooks.findScript(record->params.script.name) : nullptr;
    }
  });
}
