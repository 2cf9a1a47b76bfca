// ActorNameTables: the game's process-wide actor name tables: every actor by
// name, the active actors by name (ActiveActorTable keeps their lists) and
// the running/loaded split of each name (ActorNameStates). It outlives every
// controller, so an actor deleted after its controller still leaves its
// name's list; a controller installs it for the actor code when it is made.
#ifndef TVK_GAME_ACTORNAMETABLES_H
#define TVK_GAME_ACTORNAMETABLES_H

#include "actors/ActorNameRegistry.h"

class ActorNameTables final : public ActorNameIndex {
 public:
  // The one set of tables; made on first use, never freed.
  static ActorNameTables& Instance();
  // Makes these tables the ones the actor code sees.
  static void Install();

  void Withdraw(Actor* actor) override;
  int HighestCloneIndex(const tvkString& name, bool wantRunning) override;
  int LowestFreeCloneIndex(const tvkString& name) override;

 private:
  ActorNameTables(ActorNameRegistry& byName, ActorNameRegistry& activeByName);
};

#endif
