#include "actors/ActionChainLoad.h"

#include <cstdio>

#include "actors/ActionGameLink.h"
#include "foundation/StreamSeek.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

Action* ActionChainLoad::Run(uint32_t offset, const tvkString& name) {
  int resumeAt = tvkRWtell(stream_);
  if (!Read(offset, name)) {
    tvkRWseek(stream_, resumeAt, SEEK_SET);
    return nullptr;
  }
  while (!quit_ && TakeParentOfLast()) {
  }
  tvkRWseek(stream_, resumeAt, SEEK_SET);
  RefuseNameCyclesOfLoad();
  LinkFromTheTop();
  RegisterKeys();
  for (const Link& link : chain_)
    if (link.action->foundDamaged) link.action->HoldForDamage();
  return Finish();
}

Action* ActionChainLoad::Read(uint32_t offset, const tvkString& name) {
  // A table the stream cannot reach is refused as one that runs past the
  // data is: read from wherever the stream stands, it would be another's.
  if (!tvkRWseekToRecord(stream_, offset)) {
    tvkLogGameDataScope readOnce;
    tvkLog(TVK_LOG_WARNING, "ACTION", "actions of \"%s\": its record at offset %u lies outside the game data; the table refused",
           tvkString(name).GetCharBuf(), unsigned(offset));
    Action::NoteRefusedWholeAt(offset);
    return nullptr;
  }
  Action* action = new Action;
  action->recordOffset = offset;
  action->SetSoughtAs(name);
  action->Load(stream_);
  if (action->RefusedWhole()) {
    Action::NoteRefusedWholeAt(offset);
    delete action;
    return nullptr;
  }
  action->Retain();
  chain_.push_back({action, nullptr});
  offsets_.insert(offset);
  members_.insert(action);
  return action;
}

bool ActionChainLoad::TakeParentOfLast() {
  size_t last = chain_.size() - 1;
  Action* action = chain_[last].action;
  if (action->parentName.length == 0) return false;
  Action* parent = action->GetParent();
  if (parent) {
    if (members_.count(parent)) {
      action->DropParentForCycle();
      return false;
    }
    chain_[last].parent = parent;
    return false;
  }
  if (stop_.QuitRequested()) {
    quit_ = true;
    return false;
  }
  uint32_t offset = ActionRecordOffset(action->parentName.GetCharBuf());
  if (offset == 0 || Action::RefusedWholeAt(offset)) return false;
  if (offsets_.count(offset)) {
    action->DropParentForCycle();
    return false;
  }
  // A damaged record is read once; whoever names it gets the Action held
  // for it.
  parent = Action::HeldForDamageAt(offset);
  bool read = parent == nullptr;
  if (read) parent = Read(offset, action->parentName);
  chain_[last].parent = parent;
  return read && parent;
}

void ActionChainLoad::RefuseNameCyclesOfLoad() {
  std::vector<Action*> starts;
  starts.reserve(chain_.size());
  for (const Link& link : chain_) starts.push_back(link.action);
  RefuseNameCyclesFrom(starts);
}

void ActionChainLoad::RefuseNameCycles(Action::ActionMap& map) {
  std::vector<Action*> starts;
  Action::ForEachAction(map, [&starts](Action* action) { starts.push_back(action); });
  RefuseNameCyclesFrom(starts);
}

// Each Action is visited by one walk only: a walk that meets an Action an
// earlier walk visited stops there (what lies beyond was walked, and any
// cycle in it cut), so the whole check is linear. A walk stops as well at
// an Action whose chain is known to end (its answers are kept): a table
// joining a long chain walks up to the chain, not along it.
void ActionChainLoad::RefuseNameCyclesFrom(const std::vector<Action*>& starts) {
  std::unordered_map<const Action*, size_t> walkOf;
  for (size_t walk = 0; walk < starts.size(); ++walk) {
    Action* before = nullptr;
    int limit = Action::ChainLimit();
    for (Action* at = starts[walk]; at && limit-- >= 0; before = at, at = at->GetParent()) {
      if (at->ChainSettled()) break;
      std::pair<std::unordered_map<const Action*, size_t>::iterator, bool> visit = walkOf.emplace(at, walk);
      if (visit.second) continue;
      if (visit.first->second == walk && before) before->DropParentForCycle();
      break;
    }
  }
}

void ActionChainLoad::LinkFromTheTop() {
  for (size_t i = chain_.size(); i-- > 0;) {
    const Link& link = chain_[i];
    if (link.parent && link.action->parentName.length != 0) link.action->retainedParent = link.parent->Retain();
  }
}

// Top first, so that each Action's question finds the answers of the
// chain above it kept.
void ActionChainLoad::RegisterKeys() {
  for (size_t i = chain_.size(); i-- > 0;) {
    Action* action = chain_[i].action;
    if (action->retainedParent) action->RegisterKeyActions();
  }
}

Action* ActionChainLoad::Finish() {
  Action* first = chain_.front().action;
  for (size_t i = 0; i < chain_.size(); ++i) {
    Action* action = chain_[i].action;
    --action->referenceCount;
    if (i == 0 || action->referenceCount > 0) continue;
    Action** named = Action::GetActionMap().Find(action->name);
    if (!named || *named != action) delete action;
  }
  return first;
}
