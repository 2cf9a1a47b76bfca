// Event tables: filing records, reading Action records, sharing by reference
// count, inheritance queries and the module maps.
#include "actors/Action.h"

#include <cstring>
#include <unordered_map>

#include "actors/ActionChainLoad.h"
#include "actors/ActionGameLink.h"
#include "actors/ActionScriptHooks.h"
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

Action::Action(const tvkString& actorName) : name(actorName) { GetActionMap().Add(name, this); }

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
    if (entry && *entry == this) map->Remove(name);
  }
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
  // version), never the zero-terminated stream strings of old files.
  ReadStoredString(name, stream, false);
  // An earlier Action of the name that no actor or child holds would be
  // left unreachable by the replacement: it goes.
  Action** earlier = GetActionMap().Find(name);
  if (earlier && *earlier != this && (*earlier)->referenceCount == 0) delete *earlier;
  GetActionMap().Add(name, this);
  if (version > kLastParentlessVersion) ReadStoredString(parentName, stream, false);
  recordCount = StreamReadLE16(stream);
  uint16_t recordSize = StreamReadLE16(stream);
  outOfViewFlag = 0;
  if (version >= kFirstOutOfViewVersion) outOfViewFlag = ReadStreamByte(stream) > 0 ? 1 : 0;
  if (parentName == name) RefuseCyclicParent();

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
             name.GetCharBuf(), i, int(recordCount));
      foundDamaged = true;
      return false;
    }
    stAction* record = new stAction;
    bool refused = false, expandedShort = false;
    // A refused record has said why; the records after it cannot be found.
    if (!record->Load(stream, recordSize, &refused, name.GetCharBuf(), &expandedShort)) {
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
  ReadStreamByte(stream);
  return true;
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
  return ActionChainLoad(stream).Run(offset);
}

Action* Action::HeldForDamageAt(uint32_t offset) {
  DamagedActionMap::const_iterator held = DamagedActions().find(offset);
  return held == DamagedActions().end() ? nullptr : held->second;
}

void Action::HoldForDamage() {
  if (recordOffset == 0 || HeldForDamageAt(recordOffset)) return;
  DamagedActions()[recordOffset] = Retain();
}

void Action::ReleaseDamagedActions() {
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
  Action** found = GetActionMap().Find(parentName);
  return found ? *found : nullptr;
}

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
  tvkLog(TVK_LOG_WARNING, "ACTION",
         "actions of \"%s\": inheriting from \"%s\" would make a cycle; inheritance dropped",
         name.GetCharBuf(), parentName.GetCharBuf());
  parentName.Clear();
  foundDamaged = true;
}

// ---- Queries ---------------------------------------------------------------

bool Action::AskUpChain(OwnQuery own, bool inherited) const {
  int limit = ChainLimit();
  for (const Action* a = this; a && limit-- > 0; a = a->GetParent()) {
    if ((a->*own)()) return true;
    if (!inherited) return false;
  }
  return false;
}

bool Action::HasDrawActor(bool inherited) const { return AskUpChain(&Action::OwnDrawActor, inherited); }
bool Action::HasCreateActor(bool inherited) const {
  return AskUpChain(&Action::OwnCreateActor, inherited);
}
bool Action::HasDestroyActor(bool inherited) const {
  return AskUpChain(&Action::OwnDestroyActor, inherited);
}
bool Action::HasOutOfVision(bool inherited) const {
  return AskUpChain(&Action::OwnOutOfVision, inherited);
}
bool Action::HasMouseEnter(bool inherited) const {
  return AskUpChain(&Action::OwnMouseEnter, inherited);
}
bool Action::HasMouseLeave(bool inherited) const {
  return AskUpChain(&Action::OwnMouseLeave, inherited);
}
bool Action::HasMoveFinish(bool inherited) const {
  return AskUpChain(&Action::OwnMoveFinish, inherited);
}
bool Action::HasKeyDown(bool inherited) const { return AskUpChain(&Action::OwnKeyDown, inherited); }
bool Action::HasKeyUp(bool inherited) const { return AskUpChain(&Action::OwnKeyUp, inherited); }
bool Action::HasMouseButtonDown(bool inherited) const {
  return AskUpChain(&Action::OwnMouseButtonDown, inherited);
}
bool Action::HasMouseButtonUp(bool inherited) const {
  return AskUpChain(&Action::OwnMouseButtonUp, inherited);
}
bool Action::HasCollision(bool inherited) const {
  return AskUpChain(&Action::OwnCollision, inherited);
}
bool Action::HasCollisionFinish(bool inherited) const {
  return AskUpChain(&Action::OwnCollisionFinish, inherited);
}
bool Action::HasActivationEvent(bool inherited) const {
  return AskUpChain(&Action::OwnActivationEvent, inherited);
}
bool Action::HasTimer(bool inherited) const { return AskUpChain(&Action::OwnTimer, inherited); }
bool Action::HasAnimationFinish(bool inherited) const {
  return AskUpChain(&Action::OwnAnimationFinish, inherited);
}
bool Action::HasPathFinish(bool inherited) const {
  return AskUpChain(&Action::OwnPathFinish, inherited);
}
bool Action::HasAnyActorCollision() const {
  return AskUpChain(&Action::OwnAnyActorCollision, true);
}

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
