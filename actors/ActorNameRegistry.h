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

class Actor;

// Every actor of a name, in registration order.
typedef GlMap<tvkString, GlSList<Actor*>, GlStringHash> ActorNameRegistry;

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
