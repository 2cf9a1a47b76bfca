// The name tables of actors, as the actor code sees them. The game keeps
// them (one process-wide registry that outlives a controller: an actor
// deleted after its controller still leaves its name's list) and installs
// them here before it makes its first actor; until then every table is empty.
#ifndef TVK_ACTORS_ACTORNAMEREGISTRY_H
#define TVK_ACTORS_ACTORNAMEREGISTRY_H

#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Actor;

// Every actor of a name, in registration order.
class ActorNameRegistry : public GlMap<tvkString, GlSList<Actor*>, GlStringHash> {
 public:
  typedef GlSList<Actor*> List;

  // As the map's; a walk in progress learns which of its lists went away.
  bool Remove(const tvkString& name);
  void Clear();

  // Counts the changes to the lists' contents (whoever edits a list notes
  // it), so that a copy of a list taken at one count is known to match the
  // list while the count stays.
  void NoteListChange() { ++listChanges_; }
  uint64_t ListChanges() const { return listChanges_; }

  // Visits the list of every name the table holds when the walk begins, in
  // the table's order, as if each name were looked up when its turn comes:
  // a name removed meanwhile is skipped, one removed and added again gives
  // its new list, and names added during the walk wait for the next walk.
  // Copying the names first would cost an allocation per name; the walk
  // keeps the lists' addresses and the names of the few lists removed
  // under it.
  template <typename Visit>
  void ForEachListOfNamesNow(Visit visit);

 private:
  struct GoneList {
    const List* list;
    tvkString name;
  };

  void NoteGone(const List* list, const tvkString& name);
  // The name a list of the walk's start had, when it went away since.
  const tvkString* NameOfGone(const List* list) const;
  void EndWalk();
  template <typename Visit>
  void WalkCopiedNames(Visit visit);

  bool walking_ = false;
  uint64_t listChanges_ = 0;
  std::vector<GoneList> gone_;
  std::unordered_map<const List*, size_t> firstGone_;
};

template <typename Visit>
void ActorNameRegistry::ForEachListOfNamesNow(Visit visit) {
  if (walking_) {
    WalkCopiedNames(visit);
    return;
  }
  std::vector<List*> lists;
  lists.reserve(size_t(numItems));
  GlMapIterator<tvkString, List, GlStringHash> it(*this);
  for (it.Begin(); !it.Done(); it.Next()) lists.push_back(&it.Value());
  walking_ = true;
  for (List* list : lists) {
    if (!gone_.empty())
      if (const tvkString* name = NameOfGone(list)) list = Find(*name);
    if (list) visit(*list);
  }
  EndWalk();
}

// A walk inside a walk (nothing does this today) takes the plain way.
template <typename Visit>
void ActorNameRegistry::WalkCopiedNames(Visit visit) {
  std::vector<tvkString> names;
  names.reserve(size_t(numItems));
  GlMapIterator<tvkString, List, GlStringHash> it(*this);
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
  for (const tvkString& name : names)
    if (List* list = Find(name)) visit(*list);
}

// What the actor code asks of the game's name registry. The tables are
// reached directly (look-ups run in per-frame loops); the two members are
// called on the main thread, from an actor's deletion and clone counting.
class ActorNameIndex {
 public:
  ActorNameIndex(ActorNameRegistry& byName, ActorNameRegistry& activeByName)
      : byName_(byName), activeByName_(activeByName) {}

  // Every actor by name, in registration order, running or loaded.
  ActorNameRegistry& ByName() const { return byName_; }
  // The running actors that are active (in view, or kept active out of
  // view), by name; kept by the frame step's markers.
  ActorNameRegistry& ActiveByName() const { return activeByName_; }

  // Takes an actor that is still filed out of its name's list (an actor
  // deleted after its controller); nothing when it was removed already.
  virtual void Withdraw(Actor* actor) = 0;
  // The highest clone index among the name's actors that are running
  // (wantRunning) or loaded (otherwise); -1 when none qualifies.
  virtual int HighestCloneIndex(const tvkString& name, bool wantRunning) = 0;
  // The lowest clone index (0 or more) that no actor of the name holds.
  virtual int LowestFreeCloneIndex(const tvkString& name) = 0;

 protected:
  ~ActorNameIndex() = default;

 private:
  ActorNameRegistry& byName_;
  ActorNameRegistry& activeByName_;
};

// The installed registry, or null before the game installed one.
ActorNameIndex* TheActorNameIndex();
// Installs the registry (the game does it once; it stays while actors
// exist).
void SetActorNameIndex(ActorNameIndex* index);

// The tables of the installed registry; empty ones before there is any.
ActorNameRegistry& ActorsByName();
ActorNameRegistry& ActiveActorsByName();

#endif
