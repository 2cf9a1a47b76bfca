// Where a test sees which actors the game builtins list for writing back:
// the builtins hand each actor whose block they give a script to the run's
// created-actor list (AddCreatedScriptActor), which only a script run keeps;
// a test that calls builtins outside a run observes the same listing here.
//
// The slot is called on the main thread, from inside a builtin call, after
// the run's list took the actor. May be empty (the default): nothing
// observes.
#ifndef TVK_SCRIPT_CREATEDACTOROBSERVERHOOKS_H
#define TVK_SCRIPT_CREATEDACTOROBSERVERHOOKS_H

#include "platform/HookTable.h"

class Actor;

struct CreatedActorObserverHooks {
  // An actor a builtin listed for writing back (never null).
  void (*actorListed)(Actor* actor);
};

template <>
struct HookTableDefaults<CreatedActorObserverHooks> : EmptyUntilInstalled<CreatedActorObserverHooks> {};

using ScopedCreatedActorObserverHooks = HookTable<CreatedActorObserverHooks>::Scoped;

#endif
