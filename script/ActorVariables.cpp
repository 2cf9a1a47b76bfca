// ActorVariables: declaration, binding and rebuilding of the actor variables.
#include "script/ActorVariables.h"

#include "actors/stActorVars.h"

namespace {
script_addr_t collideBlock = 0;
void (*bindingStackReset)() = 0;
}  // namespace

void DeclareActorVariables() {}
void RegisterVariableBinding(const char*, int, int) {}
val_t* FindScriptVariableCell(const char*) { return 0; }
void BindActorVariables(Actor*, Actor*) {}
void BindNamedActorVariable(Actor*, const char*) {}
void UnbindActorVariable(const char*) {}
void RemoveNamedActorVariable(Actor*) {}
void RemoveNamedActorVariableByName(const char*) {}
void BindParentVariable(script_addr_t) {}
void BindCreatorVariable(script_addr_t) {}
script_addr_t CurrentCollideBlock() { return collideBlock; }
void SetCurrentCollideBlock(script_addr_t block) { collideBlock = block; }
int SavedBindingWordCount() { return 0; }
uint32_t BindingWord(int) { return 0; }
void RestoreBindingWord(int, uint32_t) {}
void SetBindingStackResetHook(void (*reset)()) { bindingStackReset = reset; }
bool LoadActorVariables(SDL_RWops*, bool) { return false; }
void LoadActorVariableList(const std::vector<stPendingActorVariable>&, bool) {}
void ResetActorVariables() {}
void RebuildActorStruct() {}
int ComputeActorStructSize() { return stActorVars::kBuiltInSize; }
int UserActorVariableCount() { return 0; }
int UserActorVariableKind(const char*) { return -1; }
int CurrentActorBlockSize() { return stActorVars::BlockSize(); }
void InstallActorVariableHooks() {}
