// Editing an event table: parent names, adding, refiling and removing
// records, script error reports, and the old-file repair of Animation
// Finish entries. An editing front end calls these; play does not.
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionActorLink.h"
#include "actors/ActionScriptHooks.h"

namespace {

// The module's editing state.
stEvent editingEvent;
bool editingConditional = false;
// Together with the event copy above it, this flag is what SetEditingEvent stores and AddNewAction
// stamps onto each record it returns, so SetEditingEvent has to come before any AddNewAction.
stAction* editedRecord = nullptr;

}  // namespace

void Action::SetEditingEvent(const stEvent& event, bool conditional) {
  editingEvent = event;
  editingConditional = conditional;
}

void Action::SetEditedRecord(stAction* record) { editedRecord = record; }
stAction* Action::GetEditedRecord() { return editedRecord; }

// Walks parent names from startName and answers true when the walk ends on an empty name or on a
// name with no action, without meeting target. It gives false when target is met or when
// ChainLimit()+1 steps pass without an end. Example: A's parent is B and B's parent is empty; from
// A looking for C the walk goes A, B, then the empty name, and returns true.
bool Action::ParentChainAvoids(const tvkString& target, const tvkString& startName) {
  tvkString at(startName);
  for (int limit = ChainLimit(); at.length > 0 && limit >= 0; --limit) {
    if (at == target) return false;
    Action** found = GetActionMap().Find(at);
    if (!found || !*found) return true;
    at = (*found)->parentName;
  }
  return at.length == 0;
}

// Refuses a parent equal to this action's own name, a name with no action, or a chain that leads
// back here; an empty name clears the parent. Example: if Y's parent is X, X.SetParentName("Y")
// walks Y and then reaches X, so the call is refused.
bool Action::SetParentName(const tvkString& newParent) {
  if (newParent == name) return false;
  if (newParent.length > 0) {
    if (!GetActionMap().Find(newParent)) return false;
    if (!ParentChainAvoids(name, newParent)) return false;
  }
  parentName = newParent;
  ChainEdited();
  return true;
}

// Fills editedRecord if one is set, otherwise a new record. A new record is appended to the end of
// the chain and counted, while a reused one goes to AddAction with previous. Event and conditional
// flag come from the editing state.
stAction* Action::AddNewAction(const char* targetName, int actionKind, RecordList* previous) {
  stAction* record = editedRecord;
  bool fresh = record == nullptr;
  if (fresh) record = new stAction;
  record->event = editingEvent;
  record->conditional = editingConditional ? 1 : 0;
  record->actionKind = int16_t(actionKind);
  // A null or empty name leaves the target field as it was. A longer name is cut to fit the field
  // and is always terminated.
  if (targetName && targetName[0]) {
    strncpy(record->target, targetName, sizeof record->target - 1);
    record->target[sizeof record->target - 1] = 0;
  }
  if (fresh) {
    AppendRecord(record);
    ++recordCount;
  } else {
    AddAction(record, previous);
  }
  // A Conditional Action that was refiled stays the edited record, so the next AddNewAction fills
  // it again; any other kind ends the edit.
  if (actionKind != kActionConditionalAction) editedRecord = nullptr;
  return record;
}

// After a record leaves, this removes its event's key from the matching table when no records are
// left under that key. For key events, it also removes this action from the global key-down or
// key-up registry once its own table is empty, but only when the registry entry is this action.
void Action::DropEmptyEntry(const stAction* record) {
  const stEvent& event = record->event;
  // Removes the key only when its list exists and is empty, so a key that still holds other
  // records keeps them.
  auto drop = [](auto& table, const auto& key) {
    auto* list = table.Find(key);
    if (list && list->Empty()) table.Remove(key);
  };
  switch (event.kind) {
    case kEventAnimationFinish:
      drop(animationFinishTable, tvkString(event.name));
      break;
    case kEventPathFinish:
      drop(pathFinishTable, tvkString(event.name));
      break;
    case kEventCollision:
      drop(collisionTable, tvkString(event.name));
      break;
    case kEventCollisionFinish:
      drop(collisionFinishTable, tvkString(event.name));
      break;
    case kEventTimer:
      drop(timerTable, tvkString(event.name));
      break;
    case kEventActivationEvent:
      drop(activationTable, tvkString(event.name));
      break;
    case kEventKeyDown:
      drop(keyDownTable, event.keyCode);
      if (keyDownTable.numItems == 0) {
        Action** entry = GetKeyDownActions().Find(name);
        if (entry && *entry == this) GetKeyDownActions().Remove(name);
      }
      break;
    case kEventKeyUp:
      drop(keyUpTable, event.keyCode);
      if (keyUpTable.numItems == 0) {
        Action** entry = GetKeyUpActions().Find(name);
        if (entry && *entry == this) GetKeyUpActions().Remove(name);
      }
      break;
    case kEventMouseButtonDown:
      drop(mouseButtonDownTable, event.button);
      break;
    case kEventMouseButtonUp:
      drop(mouseButtonUpTable, event.button);
      break;
    default:
      break;
  }
}

// Unlinks record from the singly linked chain and keeps lastRecord, the count, the table list and
// empty keys in step. It returns false, changing nothing, when the record is not in the chain, and
// it never deletes the record. Example: removing C from A->B->C sets B->next to null and
// lastRecord to B.
bool Action::RemoveAction(stAction* record) {
  stAction* before = nullptr;
  stAction* at = firstRecord;
  while (at && at != record) {
    before = at;
    at = at->next;
  }
  if (!at) return false;
  if (before) {
    before->next = record->next;
  } else {
    firstRecord = record->next;
  }
  if (lastRecord == record) lastRecord = before;
  record->next = nullptr;
  if (recordCount > 0) --recordCount;
  if (RecordList* list = ListFor(record, false)) list->Remove(record);
  DropEmptyEntry(record);
  ChainEdited();
  if (editedRecord == record) editedRecord = nullptr;
  return true;
}

// Deletes the record and each flagged record right after it. The follower is read first because
// RemoveAction clears record->next. A record that is not in the chain is left alone, and so is its
// block.
void Action::DeleteActionBlock(stAction* record) {
  if (!record) return;
  stAction* follower = record->next;
  if (!RemoveAction(record)) return;
  delete record;
  while (follower && follower->conditional) {
    // The next pointer is taken before the removal clears it.
    stAction* next = follower->next;
    RemoveAction(follower);
    delete follower;
    follower = next;
  }
}

// Gives one line per Script Editor or Conditional Action record whose compile messages contain
// "Error", written as this action's name, ": " and the event description. The result is empty when
// no compile hook is set.
tvkString Action::GetScriptErrors(bool force) {
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  tvkString report;
  if (!hooks.compileMessages) return report;
  for (stAction* record = firstRecord; record; record = record->next) {
    if (record->actionKind != kActionScriptEditor && record->actionKind != kActionConditionalAction) {
      continue;
    }
    const char* messages = hooks.compileMessages(record->params.script.name, force);
    if (!messages || !strstr(messages, "Error")) continue;
    report.Append(name);
    report.Append(": ");
    report.Append(GetEventDescription(record, false, false, true));
    report.Append("\n");
  }
  return report;
}

// Records filed under an animation the actor lacks are moved to the any-animation key. Their
// events are cleared and rewritten as Animation Finish on that key.
void Action::FixAnimationFinishEvents(Actor* actor) {
  ChainEdited();
  // Keys first: dissolving edits the table being looked at.
  GlGrowArray<tvkString> keys;
  for (uint32_t b = 0; animationFinishTable.buckets && b < animationFinishTable.numBuckets; ++b) {
    for (NameTable::Node* node = animationFinishTable.buckets[b]; node; node = node->next) {
      keys.PushBack(node->key);
    }
  }
  for (int i = 0; i < keys.Count(); ++i) {
    tvkString key(keys[i]);
    if (key == kAnyAnimationKey || ActorHasAnimation(actor, key.GetCharBuf())) continue;
    RecordList* old = animationFinishTable.Find(key);
    if (!old) continue;
    // The records are copied before the key is removed, so the moves below do not read the removed
    // entry.
    GlSList<stAction*> moved(*old);
    animationFinishTable.Remove(key);
    RecordList* any = animationFinishTable.FindOrAdd(tvkString(kAnyAnimationKey));
    GlSListIterator<stAction*> it(moved);
    for (it.Begin(); !it.Done(); it.Next()) {
      stAction* record = it.Current();
      record->event.Clear();
      record->event.kind = kEventAnimationFinish;
      strcpy(record->event.name, kAnyAnimationKey);
      any->PushBack(record);
    }
  }
}
