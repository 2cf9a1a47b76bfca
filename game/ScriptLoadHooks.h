// The seam between the game loader and the script bridge for the game's
// script texts: global code and the scripts of old game files. The loader
// reads the texts itself (PendingScriptTexts keeps a copy) and hands them
// over here; the bridge compiles them. Until the bridge installs its
// entries every slot is empty and the texts are only kept.
//
// All slots are called on the main thread while a game loads or is
// cleared; none may be re-entered from another slot.
#ifndef TVK_GAME_SCRIPTLOADHOOKS_H
#define TVK_GAME_SCRIPTLOADHOOKS_H

#include <vector>

#include "game/PendingScriptTexts.h"
#include "platform/HookTable.h"

class Script;

struct ScriptLoadHooks {
  // One global-code block was read: its declaration texts (empty before
  // game-file version 34) and its named codes, in stream order. Compiles
  // them, or keeps them for later in a standalone game; unless appending,
  // the codes of the previous game go first. May be empty: nothing compiles.
  void (*globalCodeRead)(const std::vector<tvkString>& declarations,
                         const std::vector<stPendingScriptText>& codes, bool appending);
  // A script record of an old game file (version 8 and below) was read:
  // the bridge makes the script and files it in the controller's script
  // table under its name, before the Actions that use it are read. May be
  // empty: the script is only kept.
  void (*oldScriptRead)(const stPendingScriptText& script);
  // An old game file loaded: every script of the controller's table is
  // compiled. May be empty.
  void (*compileLoadedScripts)();
  // Deletes one script of the controller's table (the game is cleared or
  // the script removed). May be empty: the table only forgets it.
  void (*deleteScript)(Script* script);
  // The game is being cleared: its global code leaves the interpreter.
  // May be empty.
  void (*gameCleared)();
  // Play is starting: the script messages of an earlier play are not this
  // play's and are dropped. May be empty: the messages stay.
  void (*playStarting)();
  // The last step of clearing a game, after the key map is back to its
  // defaults: the script engine's own clearing, handed 0; its answer is
  // not used. May be empty.
  int (*clearFinished)(int value);
};

template <>
struct HookTableDefaults<ScriptLoadHooks> : EmptyUntilInstalled<ScriptLoadHooks> {};

// The entries in use (all empty until something installs a table).
inline const ScriptLoadHooks& CurrentScriptLoadHooks() { return HookTable<ScriptLoadHooks>::Current(); }
// Replaces the table; returns the previous one (tests put it back).
inline ScriptLoadHooks SetScriptLoadHooks(const ScriptLoadHooks& hooks) {
  return HookTable<ScriptLoadHooks>::Set(hooks);
}

#endif
