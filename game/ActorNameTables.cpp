/*
 * Builds the one process-wide ActorNameTables over the by-name and active tables, installs it for
 * the actor code, and passes withdrawals and clone-index questions to the ActorNameStates
 * singleton.
 */
#include "game/ActorNameTables.h"

#include "game/ActorNameStates.h"

namespace {

// The by-name table lives until static destruction, the active table for the
// whole process, as they always have.
ActorNameRegistry& ByNameTable() {
  static ActorNameRegistry registry;
  return registry;
}

ActorNameRegistry& ActiveTable() {
  static ActorNameRegistry* table = new ActorNameRegistry();
  return *table;
}

}  // namespace

ActorNameTables::ActorNameTables(ActorNameRegistry& byName, ActorNameRegistry& activeByName)
    : ActorNameIndex(byName, activeByName) {}

ActorNameTables& ActorNameTables::Instance() {
  // Never freed, so it stays usable while other static objects are destroyed.
  static ActorNameTables* registry = new ActorNameTables(ByNameTable(), ActiveTable());
  return *registry;
}

// The first call here also makes Instance and both tables.
void ActorNameTables::Install() { SetActorNameIndex(&Instance()); }

void ActorNameTables::Withdraw(Actor* actor) { ActorNameStates::Instance().Withdraw(actor); }

int ActorNameTables::HighestCloneIndex(const tvkString& name, bool wantRunning) {
  return ActorNameStates::Instance().HighestCloneIndex(name, wantRunning);
}

int ActorNameTables::LowestFreeCloneIndex(const tvkString& name) {
  return ActorNameStates::Instance().LowestFreeCloneIndex(name);
}
