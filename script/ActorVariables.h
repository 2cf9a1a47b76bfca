// ActorVariables: the script variables whose storage is an actor's variable
// block. The built-in ones (x, y, ..., text, name, clonename, cloneindex)
// and the game's own actor variables are re-pointed at the event actor's
// block before each run; variables of the script type Actor named after
// actors (and collide, parent, creator) refer to whole blocks.
//
// A binding rewrites the three words of an interpreter global cell
// (address, start and end of the area): a field binding's area is exactly
// its field, a named actor variable's area the whole current block. The
// binding table holds script addresses only.
//
// Main thread only.
#ifndef TVK_SCRIPT_ACTORVARIABLES_H
#define TVK_SCRIPT_ACTORVARIABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL/SDL.h>
#include "game/PendingScriptTexts.h"
#include "interpreter/script_embedding.h"

class Actor;

// Kinds of the game's own actor variables.
enum {
  kActorVariableLong = 0,
  kActorVariableDouble = 1,
  kActorVariableString = 2
};
// The built-in variables of the binding table (x first, cloneindex last).
const int kBuiltInActorBindings = 26;

// {=== Declaration
// Declares the built-in and user actor variables and collide, parent and
// creator; rebuilds the binding table.
void DeclareActorVariables();
// Binding entry index := {cell of name, offset}; nothing when the name has
// no symbol.
void RegisterVariableBinding(const char* name, int index, int offset);
// The interpreter global cell of a symbol, null when there is none.
val_t* FindScriptVariableCell(const char* name);
// }===

// {=== Binding
// Every binding refers to the event actor's block; with a collide actor,
// collide refers to its block.
void BindActorVariables(Actor* eventActor, Actor* collideActor);
// Makes the variable of a name refer to a block (the actor's current one,
// else the default block), declaring it when needed. A null name takes the
// actor's name. A name that is not an identifier gets no variable.
void BindNamedActorVariable(Actor* actor, const char* name);
// The variable of that name refers to the default block again.
void UnbindActorVariable(const char* name);
// Outside game mode, removes the variable named after the actor.
void RemoveNamedActorVariable(Actor* actor);
void RemoveNamedActorVariableByName(const char* name);
// parent and creator refer to a block (0: the default block).
void BindParentVariable(script_addr_t block);
void BindCreatorVariable(script_addr_t block);
// The block of the running script's collide actor (0 when none).
script_addr_t CurrentCollideBlock();
void SetCurrentCollideBlock(script_addr_t block);
// }===

// {=== Saving the bindings around nested runs
// Words to save: one per binding entry, then parent's, then creator's.
int SavedBindingWordCount();
// The address word of saved word i (0 for an empty entry).
uint32_t BindingWord(int index);
// Points saved word i at an address again (start and end follow).
void RestoreBindingWord(int index, uint32_t address);
// Called whenever the binding table changes size, so that the save stacks
// of nested runs are reallocated for the new count. May be null.
void SetBindingStackResetHook(void (*reset)());
// }===

// {=== The game's own actor variables
// Reads the record (u16 count; per variable u16 length, name bytes, kind
// byte). Unless append, the previous game's variables go first. False, with
// a logged warning, when the record is cut short; what was read is kept.
bool LoadActorVariables(SDL_RWops* stream, bool append);
// The same from the loader's kept list.
void LoadActorVariableList(const std::vector<stPendingActorVariable>& variables, bool append);
// Drops every user actor variable and restores the built-in Actor type.
void ResetActorVariables();
// Rebuilds the script type Actor with the user variables and resizes every
// block.
void RebuildActorStruct();
// The interpreter's size of the script type Actor, measured by running code.
int ComputeActorStructSize();
// Number of user actor variables and the kind of one (-1 when unknown).
int UserActorVariableCount();
int UserActorVariableKind(const char* name);
// The current block size of every actor block.
int CurrentActorBlockSize();
// }===

// Declares what a game loaded before the engine started would have
// declared: the variables of its actor-table names and of its running
// actors. Called at the end of the engine's start.
void CatchUpWithLoadedGame();

// Fills the actors' and the loader's hook tables with the entries above.
void InstallActorVariableHooks();

#endif
