// ActorNameStates: what keeps the by-name registry cheap when many actors
// come and go. For every actor in a name's list it remembers the node before
// it, so the actor leaves the singly linked list in constant time; for every
// name it keeps the running actors and the others apart, each ordered by
// registration, so "the first running (or not running) actor of the name" is
// found without walking the list; and it files every actor of the name by
// clone index, so the first actor of the name holding an index is found
// without a walk either (old game files resolve a clash of clone indexes for
// every actor record they load).
//
// It shadows the by-name lists and must see every change the registry makes
// to them (Append, Remove). Should other code edit a list behind its back,
// the predecessor check fails and that one removal falls back to a walk,
// which also re-learns the list; running flags that changed without notice
// are filed again when met. Process-wide, like the by-name registry.
#ifndef TVK_GAME_ACTORNAMESTATES_H
#define TVK_GAME_ACTORNAMESTATES_H

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class Actor;

class ActorNameStates {
 public:
  static ActorNameStates& Instance();

  ActorNameStates();
  ~ActorNameStates();
  ActorNameStates(const ActorNameStates&) = delete;
  ActorNameStates& operator=(const ActorNameStates&) = delete;

  // Appends actor to list (its name's list) and files it by running state.
  void Append(GlSList<Actor*>* list, Actor* actor);
  // Takes actor out of list; false when it was not there.
  bool Remove(GlSList<Actor*>* list, Actor* actor);
  // Takes an actor that is still filed out of its name's list in the
  // by-name registry (an actor deleted after its controller): nothing when
  // it was removed already.
  void Withdraw(Actor* actor);
  // Files the actor again after its running flag changed.
  void Refile(Actor* actor);
  // The first actor of the name, in registration order, whose running flag
  // is wantRunning; null when there is none.
  Actor* FirstInState(const tvkString& name, bool wantRunning);
  // The highest clone index among the name's actors that are running
  // (wantRunning) or loaded (otherwise); -1 when none qualifies.
  int HighestCloneIndex(const tvkString& name, bool wantRunning);
  // The first actor of the name, in registration order (the order of its
  // list), whose clone index is cloneIndex; null when there is none. Filings
  // of actors isLive refuses (deleted behind the registry's back) are
  // skipped and dropped, never followed.
  Actor* FirstWithCloneIndex(const tvkString& name, int cloneIndex, bool (*isLive)(const Actor*, const void*),
                             const void* context);
  // The lowest clone index (0 or more) that no actor of the name holds.
  // The answer is remembered as a floor every index below which is held,
  // lowered whenever a filing goes, so that choosing indexes one after
  // another starts where the last choice ended instead of at 0; the filings
  // looked at are counted in Actor::FreeCloneIndexLooks.
  int LowestFreeCloneIndex(const tvkString& name);
  // Filings FirstWithCloneIndex has looked at since the process started:
  // tests count them to see that a lookup stays near its answer.
  static uint64_t CloneIndexLooks();
  // Forgets everything (the by-name registry was emptied).
  void Clear();

 private:
  typedef std::set<std::pair<int, uint64_t> > CloneIndexSet;
  struct NameSets {
    std::map<uint64_t, Actor*> running;
    std::map<uint64_t, Actor*> notRunning;
    CloneIndexSet runningIndexes;  // (clone index, registration) of running actors
    CloneIndexSet loadedIndexes;   // the same for loaded actors
    CloneIndexSet allIndexes;      // the same for every actor of the name
    int heldBelow = 0;             // every index in [0, heldBelow) has a filing
  };
  Actor* ActorOf(NameSets* sets, uint64_t registration) const;
  static bool FiledAsNow(const Actor* actor);
  NameSets* SetsOf(const tvkString& name, bool create);
  void File(NameSets* sets, Actor* actor);
  void Unfile(const tvkString& name, Actor* actor);
  // Takes one filing out of allIndexes; the index may be free now.
  static CloneIndexSet::iterator DropIndexFiling(NameSets* sets, CloneIndexSet::iterator filing);
  static void DropIndexFiling(NameSets* sets, int cloneIndex, uint64_t key);
  static void Relearn(GlSList<Actor*>* list);

  GlMap<tvkString, NameSets*, GlStringHash> names;
  uint64_t registrations;
};

#endif
