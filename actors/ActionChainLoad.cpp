#include "actors/ActionChainLoad.h"

#include <cstdio>

#include "actors/ActionGameLink.h"
#include "foundation/tvkRWops.h"

Action* ActionChainLoad::Run(uint32_t offset) {
  int resumeAt = tvkRWtell(stream_);
  Read(offset);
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

Action* ActionChainLoad::Read(uint32_t offset) {
  tvkRWseek(stream_, int(offset), SEEK_SET);
  Action* action = new Action;
  action->recordOffset = offset;
  action->Load(stream_);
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
  if (offset == 0) return false;
  if (offsets_.count(offset)) {
    action->DropParentForCycle();
    return false;
  }
  // A damaged record is read once; whoever names it gets the Action held
  // for it.
  parent = Action::HeldForDamageAt(offset);
  bool read = parent == nullptr;
  if (read) parent = Read(offset);
  chain_[last].parent = parent;
  return read;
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
// cycle in it cut), so the whole check is linear.
void ActionChainLoad::RefuseNameCyclesFrom(const std::vector<Action*>& starts) {
  std::unordered_map<const Action*, size_t> walkOf;
  for (size_t walk = 0; walk < starts.size(); ++walk) {
    Action* before = nullptr;
    int limit = Action::ChainLimit();
    for (Action* at = starts[walk]; at && limit-- >= 0; before = at, at = at->GetParent()) {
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

void ActionChainLoad::RegisterKeys() {
  for (size_t i = chain_.size(); i-- > 0;) {
    Action* action = chain_[i].action;
    if (!action->retainedParent) continue;
    unsigned bits = InheritedKeyBits(action);
    if (!action->OwnKeyDown() && (bits & 1u)) Action::GetKeyDownActions().Add(action->name, action);
    if (!action->OwnKeyUp() && (bits & 2u)) Action::GetKeyUpActions().Add(action->name, action);
  }
}

unsigned ActionChainLoad::InheritedKeyBits(Action* action) {
  std::vector<Action*> unknown;
  unsigned bits = 0;
  int limit = Action::ChainLimit();
  for (Action* at = action; at && limit-- > 0; at = at->GetParent()) {
    std::unordered_map<const Action*, unsigned>::const_iterator known = keyBits_.find(at);
    if (known != keyBits_.end()) {
      bits = known->second;
      break;
    }
    unknown.push_back(at);
  }
  for (size_t i = unknown.size(); i-- > 0;) {
    bits |= (unknown[i]->OwnKeyDown() ? 1u : 0u) | (unknown[i]->OwnKeyUp() ? 2u : 0u);
    keyBits_[unknown[i]] = bits;
  }
  return bits;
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
