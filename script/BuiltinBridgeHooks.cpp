// The builtins' seam to the rest of the bridge, and the stand-in
// invalid-actor block used while no engine set-up provides one.
#include "script/BuiltinBridgeHooks.h"

#include <cstring>

#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "actors/stActorVars.h"
#include "script/ActorVariables.h"
#include "script/Script.h"
#include "script/ScriptEngine.h"

namespace {

BuiltinBridgeHooks installed = {};

// Made on first use at the current block size, and made anew when the
// block size grows. An outgrown block is kept, not released: a script may
// still hold its address.
script_addr_t OwnInvalidActorBlock() {
  static script_addr_t address = 0;
  static int size = 0;
  if (!address || size < stActorVars::BlockSize()) {
    script_addr_t made = 0;
    void* bytes = script_bind_host_variable(uint32_t(stActorVars::BlockSize()), &made);
    if (!bytes) return address;
    stActorVars* block = static_cast<stActorVars*>(bytes);
    block->SetName("invalid actor");
    block->cloneindex = -1;
    address = made;
    size = stActorVars::BlockSize();
  }
  return address;
}

}  // namespace

const BuiltinBridgeHooks& CurrentBuiltinBridgeHooks() { return installed; }

void SetBuiltinBridgeHooks(const BuiltinBridgeHooks& hooks) { installed = hooks; }

ScopedBuiltinBridgeHooks::ScopedBuiltinBridgeHooks(const BuiltinBridgeHooks& hooks)
    : saved_(installed) {
  installed = hooks;
}

ScopedBuiltinBridgeHooks::~ScopedBuiltinBridgeHooks() { installed = saved_; }

void InstallGameBuiltinHooks() {
  BuiltinBridgeHooks hooks = installed;
  hooks.invalidActorBlock = InvalidActorBlock;
  hooks.collideBlock = CurrentCollideBlock;
  hooks.noteCreatedActor = AddCreatedScriptActor;
  installed = hooks;
}

script_addr_t InvalidActorBlockAddress() {
  script_addr_t shared = installed.invalidActorBlock ? installed.invalidActorBlock() : 0;
  return shared ? shared : OwnInvalidActorBlock();
}

script_addr_t CurrentCollideBlockAddress() {
  if (installed.collideBlock) return installed.collideBlock();
  Actor* collide = LiveCollideActor();
  return collide ? collide->VarsAddress() : 0;
}

void NoteCreatedActor(Actor* actor) {
  if (installed.noteCreatedActor) installed.noteCreatedActor(actor);
}
