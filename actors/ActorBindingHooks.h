// The seam between actors and the script variables named after them: an
// actor that starts running (or an editing copy) makes the variable of its
// name refer to its variable block; a destroyed one points it back at the
// empty default block, and outside game mode the variable goes with the last
// actor of its name. The script bridge installs the entries when it starts;
// until then every slot is empty and actors have no script variables.
//
// All slots are called on the main thread, from actor construction,
// activation and destruction (which may happen inside a script run).
#ifndef TVK_ACTORS_ACTORBINDINGHOOKS_H
#define TVK_ACTORS_ACTORBINDINGHOOKS_H

#include "platform/HookTable.h"

class Actor;

struct ActorBindingHooks {
  // The variable named after the actor refers to the actor's current block,
  // declared when it does not exist yet. Called by Actor::Activate and when
  // an editing copy is made. May be empty.
  void (*bindNamed)(Actor* actor);
  // The variable of that name refers to the default block again. Called by
  // the destructor of an actor that was running. May be empty.
  void (*unbind)(const char* name);
  // Outside game mode, removes the variable of that name; called when no
  // actor of the name remains. May be empty.
  void (*removeNamed)(const char* name);
};

template <>
struct HookTableDefaults<ActorBindingHooks> : EmptyUntilInstalled<ActorBindingHooks> {};

// The entries in use (all empty until something installs a table).
inline const ActorBindingHooks& CurrentActorBindingHooks() { return HookTable<ActorBindingHooks>::Current(); }
inline ActorBindingHooks SetActorBindingHooks(const ActorBindingHooks& hooks) {
  return HookTable<ActorBindingHooks>::Set(hooks);
}

#endif
