// ActorRegistry: the game's process-wide actor name registry: every actor by
// name, the active actors by name (ActiveActorTable keeps their lists) and
// the running/loaded split of each name (ActorNameStates). It outlives every
// controller, so an actor deleted after its controller still leaves its
// name's list; a controller installs it for the actor code when it is made.
#ifndef TVK_GAME_ACTORREGISTRY_H
#define TVK_GAME_ACTORREGISTRY_H

#include "actors/ActorNameRegistry.h"

class ActorRegistry final : public ActorNameIndex {
 public:
  // The one registry; made on first use, never freed.
  static ActorRegistry& Instance();
  // Makes the registry the one the actor code sees.
  static void Install();

  void Withdraw(Actor* actor) override;
  int HighestCloneIndex(const tvkString& name, bool wantRunning) override;

 private:
  ActorRegistry(ActorNameRegistry& byName, ActorNameRegistry& activeByName);
};

#endif
