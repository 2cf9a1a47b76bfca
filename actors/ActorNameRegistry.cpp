#include "actors/ActorNameRegistry.h"

namespace {

ActorNameIndex* gActorNameIndex = nullptr;

// What a look-up sees before the game installed its registry: nothing is
// registered yet.
ActorNameRegistry& NoActors() {
  static ActorNameRegistry* empty = new ActorNameRegistry();
  return *empty;
}

}  // namespace

bool ActorNameRegistry::Remove(const tvkString& name) {
  NoteListChange();
  if (walking_)
    if (const List* list = Find(name)) NoteGone(list, name);
  return GlMap::Remove(name);
}

void ActorNameRegistry::Clear() {
  NoteListChange();
  if (walking_) {
    GlMapIterator<tvkString, List, GlStringHash> it(*this);
    for (it.Begin(); !it.Done(); it.Next()) NoteGone(&it.Value(), it.Key());
  }
  GlMap::Clear();
}

void ActorNameRegistry::NoteGone(const List* list, const tvkString& name) {
  // A later list may take the same address: the walk's list is the first
  // one to go from there.
  firstGone_.emplace(list, gone_.size());
  gone_.push_back(GoneList{list, name});
}

const tvkString* ActorNameRegistry::NameOfGone(const List* list) const {
  auto found = firstGone_.find(list);
  return found == firstGone_.end() ? nullptr : &gone_[found->second].name;
}

void ActorNameRegistry::EndWalk() {
  walking_ = false;
  gone_.clear();
  firstGone_.clear();
}

ActorNameIndex* TheActorNameIndex() { return gActorNameIndex; }

void SetActorNameIndex(ActorNameIndex* index) { gActorNameIndex = index; }

ActorNameRegistry& ActorsByName() { return gActorNameIndex ? gActorNameIndex->ByName() : NoActors(); }

ActorNameRegistry& ActiveActorsByName() {
  return gActorNameIndex ? gActorNameIndex->ActiveByName() : NoActors();
}
