// The script texts of the loaded game kept until the interpreter can take
// them: user actor variables, global code with its declaration texts and
// the scripts of old game files. The game-stream reader fills it as it
// reads and hands each block to the script bridge through ScriptLoadHooks;
// the copy here lets tools and tests see what a game carried.
#ifndef TVK_GAME_PENDINGSCRIPTTEXTS_H
#define TVK_GAME_PENDINGSCRIPTTEXTS_H

#include <cstdint>
#include <vector>

#include "foundation/tvkString.h"

struct stPendingScriptText {
  tvkString name;
  tvkString text;
};

struct stPendingActorVariable {
  tvkString name;
  uint8_t kind = 0;  // 0 long, 1 double, 2 string
};

struct PendingScriptTexts {
  std::vector<stPendingActorVariable> actorVariables;
  std::vector<tvkString> declarations;
  std::vector<stPendingScriptText> globalCodes;
  std::vector<stPendingScriptText> oldScripts;

  void Clear() {
    actorVariables.clear();
    declarations.clear();
    globalCodes.clear();
    oldScripts.clear();
  }
};

// The process-wide texts.
PendingScriptTexts& ThePendingScriptTexts();

#endif
