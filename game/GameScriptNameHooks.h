// The seam between game loading and clearing and the script names the game
// brings: its own actor variables, and the script variables named after the
// actors of its actor table. The script bridge installs the entries when it
// starts; until then every slot is empty and the names stay out of scripts.
//
// All slots are called on the main thread while a game stream is read or a
// game is cleared.
#ifndef TVK_GAME_GAMESCRIPTNAMEHOOKS_H
#define TVK_GAME_GAMESCRIPTNAMEHOOKS_H

#include <vector>

#include "game/PendingScriptTexts.h"
#include "platform/HookTable.h"

struct GameScriptNameHooks {
  // The game's own actor variables as the stream lists them (game files of
  // version 12 and later); unless appending, the previous game's go first.
  // May be empty.
  void (*loadActorVariables)(const std::vector<stPendingActorVariable>& variables, bool appending);
  // A name of the actor table (the part before its first '.'; version 13
  // and later): declares the script variable of that name when the
  // interpreter does not know the name. May be empty.
  void (*declareActorName)(const char* name);
  // Clearing a game: takes an actor-table name out of the interpreter.
  // May be empty.
  void (*forgetActorName)(const char* name);
  // At the end of clearing a game: drops the game's actor variables. May be
  // empty.
  void (*resetActorVariables)();
};

template <>
struct HookTableDefaults<GameScriptNameHooks> : EmptyUntilInstalled<GameScriptNameHooks> {};

// The entries in use (all empty until something installs a table).
inline const GameScriptNameHooks& CurrentGameScriptNameHooks() { return HookTable<GameScriptNameHooks>::Current(); }
inline GameScriptNameHooks SetGameScriptNameHooks(const GameScriptNameHooks& hooks) {
  return HookTable<GameScriptNameHooks>::Set(hooks);
}

#endif
