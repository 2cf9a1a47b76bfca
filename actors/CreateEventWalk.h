// CreateEventWalk: runs the Create Actor events of the actors a region holds
// when it loads, in the order its map of actors is walked. The walk starts
// over from the first actor of the map after every event that changed how
// many actors the region holds (an event that makes an actor adds one) and
// after dropping an actor found deleted; within one pass it follows the map
// as it was when the pass began.
//
// Walking an actor sets its destroy request back, and runs its event when it
// is running, has an Action and belongs to this one region (the event runs
// once per actor). An actor whose walk would change nothing (alive, no
// destroy request, its event run or not due) is left out of later passes
// until something that walk looks at changes for it (the hooks below): a
// pass costs what it changes, not the region's size, and a region whose
// every event makes an actor loads in linear time rather than quadratic.
// The events, their order and the actors are those of the walk over the
// whole map.
//
// The walk takes the actors in the order they were made: each member's key
// is the instance number the set keeps for it, never its address, so
// the events come in the same order in every run. The keys are made anew
// from the map when it was cleared or refilled.
//
// Main thread only.
#ifndef TVK_ACTORS_CREATEEVENTWALK_H
#define TVK_ACTORS_CREATEEVENTWALK_H

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "actors/MadeOrderSet.h"

class Actor;
class LoadStopPoll;

class CreateEventWalk {
 public:
  // Each member with its instance number, in that order.
  typedef MadeOrderSet<Actor> ActorMap;

  explicit CreateEventWalk(ActorMap* members);
  ~CreateEventWalk();
  CreateEventWalk(const CreateEventWalk&) = delete;
  CreateEventWalk& operator=(const CreateEventWalk&) = delete;

  // Walks until a pass changes nothing, or until the poll says a quit ends
  // the game (the events left would never be seen).
  void Run(LoadStopPoll* stop);

  // The region's map: an actor added (or added again), removed, or the
  // whole map replaced.
  void MemberAdded(Actor* actor);
  void MemberRemoved(Actor* actor);
  void MembersReset() { resync_ = true; }

  // Something a walk of the actor looks at changed (alive, running, its
  // Action, its regions, its destroy request): every running walk takes it
  // into its next steps.
  static void ActorChanged(Actor* actor);

  // Actors walked since the program started (each look at one actor), for
  // measuring the walk's cost.
  static uint64_t StepsTaken();

 private:
  typedef std::pair<uint64_t, Actor*> Entry;

  void StartPass();
  void Resync();
  void TakeChanged(Actor* actor);
  uint64_t KeyFor(Actor* actor) const;
  void Forget(Actor* actor);
  void Pend(Actor* actor);
  bool Settled(Actor* actor) const;

  ActorMap* members_;
  CreateEventWalk* outer_;
  // Each member's key, for the pass under way.
  std::unordered_map<Actor*, uint64_t> keys_;
  // The members a pass must walk, in the map's order.
  std::set<Entry> pending_;
  // Changes to the map since the pass began, in their order.
  std::vector<std::pair<Actor*, bool> > journal_;
  bool resync_ = true;
};

#endif
