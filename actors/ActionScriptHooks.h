// The seam between action records and the script bridge: what the event
// tables ask of scripts. The bridge installs its entries when it starts;
// until then every slot is empty and script actions report "not run". Tests
// install observing entries with ScopedActionScriptHooks.
//
// All slots are called on the main thread, from inside event handling or
// Action loading, and may nest (a script may start actions that run
// scripts).
#ifndef TVK_ACTORS_ACTIONSCRIPTHOOKS_H
#define TVK_ACTORS_ACTIONSCRIPTHOOKS_H

#include "platform/HookTable.h"

class Actor;
class Script;

struct ActionScriptHooks {
  // The controller's compiled script of a name (the name, else "ex" and the
  // name), or null. Asked when Script Editor records are pointed at their
  // scripts. May be empty: no script is found.
  Script* (*findScript)(const char* name);
  // Loads and compiles the script of a name from the game data when the
  // controller does not hold it yet; called while an Action's records are
  // read, for Script Editor and Conditional Action records. May be empty.
  void (*loadScriptOnDemand)(const char* name);
  // Runs a Script Editor record's script (script may be null when none was
  // resolved; name is the record's script name) for the event and collide
  // actors. Returns true when a script ran. May be empty: "not run".
  bool (*runScript)(Script* script, const char* name, Actor* eventActor, Actor* collideActor);
  // Runs the condition script of a name for the event and collide actors
  // and stores the condition's result (the script's conditionalResult) in
  // *result. Returns false when there is no script of that name, which makes
  // the conditional block do nothing. May be empty: no condition is found.
  bool (*runCondition)(const char* name, Actor* eventActor, Actor* collideActor, int* result);
  // Removes the controller's script of a name; called when an Action is
  // deleted outside game mode for each of its script records. May be empty.
  void (*removeScript)(const char* name);
  // Compiles the script of a name (when not compiled yet, or again with
  // force) and returns the compiler's messages, or null when there is no
  // such script; the text lives until the next call. Asked by the editing
  // report of script errors. May be empty: no script reports anything.
  const char* (*compileMessages)(const char* name, bool force);
};

template <>
struct HookTableDefaults<ActionScriptHooks> : EmptyUntilInstalled<ActionScriptHooks> {};

// The entries in use (all empty until something installs a table).
inline const ActionScriptHooks& CurrentActionScriptHooks() { return HookTable<ActionScriptHooks>::Current(); }
inline ActionScriptHooks SetActionScriptHooks(const ActionScriptHooks& hooks) {
  return HookTable<ActionScriptHooks>::Set(hooks);
}

// Installs a table for the life of the object, then puts the previous back.
using ScopedActionScriptHooks = HookTable<ActionScriptHooks>::Scoped;

#endif
