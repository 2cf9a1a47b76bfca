#include "game/ActorRegistry.h"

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

ActorRegistry::ActorRegistry(ActorNameRegistry& byName, ActorNameRegistry& activeByName)
    : ActorNameIndex(byName, activeByName) {}

ActorRegistry& ActorRegistry::Instance() {
  static ActorRegistry* registry = new ActorRegistry(ByNameTable(), ActiveTable());
  return *registry;
}

void ActorRegistry::Install() { SetActorNameIndex(&Instance()); }

void ActorRegistry::Withdraw(Actor* actor) { ActorNameStates::Instance().Withdraw(actor); }

int ActorRegistry::HighestCloneIndex(const tvkString& name, bool wantRunning) {
  return ActorNameStates::Instance().HighestCloneIndex(name, wantRunning);
}
