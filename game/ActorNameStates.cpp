// ActorNameStates: constant-time removal from the by-name lists, ordered
// running / not-running sets and clone-index sets per name.
#include "game/ActorNameStates.h"

#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"

#include <algorithm>
#include <cstdint>

namespace {
uint64_t cloneIndexLooks = 0;
}  // namespace

ActorNameStates& ActorNameStates::Instance() {
  static ActorNameStates* instance = new ActorNameStates;  // lives as long as the process
  return *instance;
}

ActorNameStates::ActorNameStates() : names(64, 60), registrations(0) {}

ActorNameStates::~ActorNameStates() { Clear(); }

void ActorNameStates::Clear() {
  GlMapIterator<tvkString, NameSets*, GlStringHash> it(names);
  for (it.Begin(); !it.Done(); it.Next()) delete it.Value();
  names.Clear();
}

ActorNameStates::NameSets* ActorNameStates::SetsOf(const tvkString& name, bool create) {
  NameSets** sets = names.Find(name);
  if (sets) return *sets;
  if (!create) return 0;
  NameSets* made = new NameSets;
  names.Add(name, made);
  return made;
}

Actor* ActorNameStates::ActorOf(NameSets* sets, uint64_t registration) const {
  auto running = sets->running.find(registration);
  if (running != sets->running.end()) return running->second;
  auto other = sets->notRunning.find(registration);
  return other != sets->notRunning.end() ? other->second : 0;
}

bool ActorNameStates::FiledAsNow(const Actor* actor) {
  return actor->filedRunning == (actor->running ? 1 : 0) &&
         actor->filedLoaded == (actor->loadedActor ? 1 : 0) &&
         actor->filedCloneIndex == actor->cloneIndex;
}

// Takes the actor's earlier filing out of every set, then files it by its
// present state.
void ActorNameStates::File(NameSets* sets, Actor* actor) {
  uint64_t key = actor->registrationNumber;
  sets->running.erase(key);
  sets->notRunning.erase(key);
  sets->runningIndexes.erase(std::make_pair(actor->filedCloneIndex, key));
  sets->loadedIndexes.erase(std::make_pair(actor->filedCloneIndex, key));
  DropIndexFiling(sets, actor->filedCloneIndex, key);
  actor->filedRunning = actor->running ? 1 : 0;
  actor->filedLoaded = actor->loadedActor ? 1 : 0;
  actor->filedCloneIndex = actor->cloneIndex;
  (actor->running ? sets->running : sets->notRunning)[key] = actor;
  if (actor->running) sets->runningIndexes.insert(std::make_pair(actor->cloneIndex, key));
  if (actor->loadedActor) sets->loadedIndexes.insert(std::make_pair(actor->cloneIndex, key));
  sets->allIndexes.insert(std::make_pair(actor->cloneIndex, key));
}

ActorNameStates::CloneIndexSet::iterator ActorNameStates::DropIndexFiling(NameSets* sets,
                                                                         CloneIndexSet::iterator filing) {
  const int index = filing->first;
  auto next = sets->allIndexes.erase(filing);
  // The floor falls only when no other actor of the name holds the index:
  // an actor filed at 0 as it is made and given its own index right after
  // would otherwise send every choice back to 0.
  if (index >= 0 && index < sets->heldBelow) {
    auto same = sets->allIndexes.lower_bound(std::make_pair(index, uint64_t(0)));
    if (same == sets->allIndexes.end() || same->first != index) sets->heldBelow = index;
  }
  return next;
}

void ActorNameStates::DropIndexFiling(NameSets* sets, int cloneIndex, uint64_t key) {
  auto filing = sets->allIndexes.find(std::make_pair(cloneIndex, key));
  if (filing != sets->allIndexes.end()) DropIndexFiling(sets, filing);
}

void ActorNameStates::Unfile(const tvkString& name, Actor* actor) {
  NameSets* sets = SetsOf(name, false);
  if (!sets) return;
  uint64_t key = actor->registrationNumber;
  sets->running.erase(key);
  sets->notRunning.erase(key);
  sets->runningIndexes.erase(std::make_pair(actor->filedCloneIndex, key));
  sets->loadedIndexes.erase(std::make_pair(actor->filedCloneIndex, key));
  DropIndexFiling(sets, actor->filedCloneIndex, key);
  if (sets->running.empty() && sets->notRunning.empty()) {
    names.Remove(name);
    delete sets;
  }
}

void ActorNameStates::Append(GlSList<Actor*>* list, Actor* actor) {
  actor->registrationNumber = ++registrations;
  actor->nameListPredecessor = list->Tail();
  list->PushBack(actor);
  File(SetsOf(actor->GetName(), true), actor);
}

// Every item's predecessor taken again from the list itself.
void ActorNameStates::Relearn(GlSList<Actor*>* list) {
  GlSListNode<Actor*>* previous = 0;
  for (GlSListNode<Actor*>* node = list->Head(); node; node = node->next) {
    node->item->nameListPredecessor = previous;
    previous = node;
  }
}

bool ActorNameStates::Remove(GlSList<Actor*>* list, Actor* actor) {
  Unfile(actor->GetName(), actor);
  GlSListNode<Actor*>* previous = actor->nameListPredecessor;
  GlSListNode<Actor*>* node = previous ? previous->next : list->Head();
  if (!node || node->item != actor) {
    // The list changed behind our back: remove by a walk and re-learn it.
    bool removed = list->Remove(actor);
    Relearn(list);
    return removed;
  }
  GlSListNode<Actor*>* successor = node->next;
  list->RemoveAfter(previous);
  if (successor) successor->item->nameListPredecessor = previous;
  actor->nameListPredecessor = 0;
  return true;
}

void ActorNameStates::Withdraw(Actor* actor) {
  NameSets* sets = SetsOf(actor->GetName(), false);
  if (!sets || ActorOf(sets, actor->registrationNumber) != actor) return;
  GlSList<Actor*>* list = ActorsByName().Find(actor->GetName());
  if (!list) {
    Unfile(actor->GetName(), actor);
    return;
  }
  Remove(list, actor);
  if (list->Empty()) ActorsByName().Remove(actor->GetName());
}

void ActorNameStates::Refile(Actor* actor) {
  NameSets* sets = SetsOf(actor->GetName(), false);
  if (sets && ActorOf(sets, actor->registrationNumber) == actor) File(sets, actor);
}

Actor* ActorNameStates::FirstInState(const tvkString& name, bool wantRunning) {
  NameSets* sets = SetsOf(name, false);
  if (!sets) return 0;
  std::map<uint64_t, Actor*>& wanted = wantRunning ? sets->running : sets->notRunning;
  while (!wanted.empty()) {
    Actor* first = wanted.begin()->second;
    if (FiledAsNow(first)) return first;
    File(sets, first);  // its state changed since it was filed
  }
  return 0;
}

int ActorNameStates::HighestCloneIndex(const tvkString& name, bool wantRunning) {
  NameSets* sets = SetsOf(name, false);
  if (!sets) return -1;
  CloneIndexSet& indexes = wantRunning ? sets->runningIndexes : sets->loadedIndexes;
  while (!indexes.empty()) {
    auto highest = indexes.rbegin();
    Actor* actor = ActorOf(sets, highest->second);
    if (!actor) {  // cannot happen while every change passes through here
      indexes.erase(std::next(highest).base());
      continue;
    }
    if (FiledAsNow(actor)) return highest->first;
    File(sets, actor);
  }
  return -1;
}

uint64_t ActorNameStates::CloneIndexLooks() { return cloneIndexLooks; }

Actor* ActorNameStates::FirstWithCloneIndex(const tvkString& name, int cloneIndex,
                                            bool (*isLive)(const Actor*, const void*), const void* context) {
  NameSets* sets = SetsOf(name, false);
  if (!sets) return 0;
  CloneIndexSet& indexes = sets->allIndexes;
  auto entry = indexes.lower_bound(std::make_pair(cloneIndex, uint64_t(0)));
  while (entry != indexes.end() && entry->first == cloneIndex) {
    ++cloneIndexLooks;
    uint64_t key = entry->second;
    Actor* actor = ActorOf(sets, key);
    // A deleted actor's filing, or one whose address a later actor took: the
    // pointer is compared, never followed, before the actor is known live.
    if (!actor || !isLive(actor, context) || actor->registrationNumber != key) {
      entry = DropIndexFiling(sets, entry);
      continue;
    }
    if (actor->filedCloneIndex == actor->cloneIndex) return actor;
    // Its index changed since it was filed: file it again and look anew.
    File(sets, actor);
    entry = indexes.lower_bound(std::make_pair(cloneIndex, key));
  }
  return 0;
}

int ActorNameStates::LowestFreeCloneIndex(const tvkString& name) {
  NameSets* sets = SetsOf(name, false);
  if (!sets) return 0;
  CloneIndexSet& indexes = sets->allIndexes;
  uint64_t looks = 0;
  int lowest = sets->heldBelow;
  auto entry = indexes.lower_bound(std::make_pair(lowest, uint64_t(0)));
  while (entry != indexes.end() && entry->first == lowest) {
    ++looks;
    Actor* actor = ActorOf(sets, entry->second);
    if (!actor) {  // cannot happen while every change passes through here
      entry = DropIndexFiling(sets, entry);
      lowest = std::min(lowest, sets->heldBelow);
      entry = indexes.lower_bound(std::make_pair(lowest, uint64_t(0)));
      continue;
    }
    if (actor->filedCloneIndex != actor->cloneIndex) {
      // Its index changed since it was filed: file it again and look anew
      // from wherever the floor is now.
      File(sets, actor);
      lowest = std::min(lowest, sets->heldBelow);
      entry = indexes.lower_bound(std::make_pair(lowest, uint64_t(0)));
      continue;
    }
    // Held; as many actors as there are cannot hold every index, so the
    // largest is never passed.
    if (lowest == INT32_MAX) break;
    ++lowest;
    entry = indexes.lower_bound(std::make_pair(lowest, uint64_t(0)));
  }
  sets->heldBelow = lowest;
  Actor::NoteFreeCloneIndexLooks(looks);
  return lowest;
}
