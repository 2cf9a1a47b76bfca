#include "actors/CreateEventWalk.h"

#include "actors/Action.h"
#include "actors/ActionActorLink.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/LoadStopPoll.h"

namespace {

// The walks under way, innermost first (an event may load another region).
CreateEventWalk* innermost = nullptr;
uint64_t stepsTaken = 0;

bool IsLive(Actor* actor) {
  ActorHost* game = TheActorHost();
  return game && game->IsValidActor(actor);
}

bool EventDue(Actor* actor) {
  return actor->IsRunning() && actor->GetAction() && actor->GetRegionCount() == 1;
}

}  // namespace

CreateEventWalk::CreateEventWalk(ActorMap* members) : members_(members), outer_(innermost) { innermost = this; }

CreateEventWalk::~CreateEventWalk() {
  // Walks end in the reverse of their start.
  innermost = outer_;
}

uint64_t CreateEventWalk::StepsTaken() { return stepsTaken; }

void CreateEventWalk::ActorChanged(Actor* actor) {
  for (CreateEventWalk* walk = innermost; walk; walk = walk->outer_) walk->TakeChanged(actor);
}

void CreateEventWalk::TakeChanged(Actor* actor) {
  // An actor without a key is not in the pass under way: a new member is
  // walked from the next pass on anyway.
  auto found = keys_.find(actor);
  if (found != keys_.end()) pending_.insert(Entry(found->second, actor));
}

void CreateEventWalk::MemberAdded(Actor* actor) { journal_.push_back(std::make_pair(actor, true)); }

void CreateEventWalk::MemberRemoved(Actor* actor) { journal_.push_back(std::make_pair(actor, false)); }

uint64_t CreateEventWalk::KeyFor(Actor* actor) const {
  const uint32_t* number = members_->NumberOf(actor);
  return number ? *number : 0;
}

void CreateEventWalk::Forget(Actor* actor) {
  auto found = keys_.find(actor);
  if (found == keys_.end()) return;
  pending_.erase(Entry(found->second, actor));
  keys_.erase(found);
}

void CreateEventWalk::Pend(Actor* actor) { pending_.insert(Entry(keys_[actor], actor)); }

bool CreateEventWalk::Settled(Actor* actor) const {
  if (!IsLive(actor) || actor->IsDestroyRequested()) return false;
  return ActorCreateEventFired(actor) || !EventDue(actor);
}

void CreateEventWalk::Resync() {
  std::unordered_map<Actor*, uint64_t> oldKeys;
  oldKeys.swap(keys_);
  std::set<Entry> oldPending;
  oldPending.swap(pending_);
  for (const auto& member : *members_) {
    Actor* actor = member.second;
    keys_[actor] = member.first;
    auto old = oldKeys.find(actor);
    if (old == oldKeys.end() || oldPending.count(Entry(old->second, actor))) Pend(actor);
  }
  resync_ = false;
  journal_.clear();
}

void CreateEventWalk::StartPass() {
  if (resync_) {
    Resync();
    return;
  }
  for (const auto& change : journal_) {
    Actor* actor = change.first;
    if (!members_->Contains(actor)) {
      Forget(actor);
      continue;
    }
    if (!change.second) continue;
    // Walked when it is new or was due.
    auto old = keys_.find(actor);
    bool walk = old == keys_.end() || pending_.count(Entry(old->second, actor));
    if (old != keys_.end()) pending_.erase(Entry(old->second, actor));
    keys_[actor] = KeyFor(actor);
    if (walk) Pend(actor);
  }
  journal_.clear();
  // A change the journal did not see (the map cleared or refilled).
  if (keys_.size() != size_t(members_->Count())) Resync();
}

void CreateEventWalk::Run(LoadStopPoll* stop) {
  for (bool again = true; again;) {
    again = false;
    StartPass();
    int count = members_->Count();
    auto next = pending_.begin();
    while (next != pending_.end()) {
      if (stop && stop->QuitRequested()) return;
      Entry entry = *next;
      Actor* actor = entry.second;
      ++stepsTaken;
      // A refused record's actor, or one an earlier create event deleted.
      if (!IsLive(actor)) {
        members_->Remove(actor);
        Forget(actor);
        again = true;
        break;
      }
      actor->destroyRequested = 0;
      if (EventDue(actor)) actor->GetAction()->HandleCreateActor(actor);
      if (Settled(actor)) pending_.erase(entry);
      if (members_->Count() != count) {
        again = true;
        break;
      }
      next = pending_.upper_bound(entry);
    }
  }
}
