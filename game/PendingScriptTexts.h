// The script texts of the loaded game kept until the interpreter can take
// them: user actor variables, global code with its declaration texts and
// the scripts of old game files. The game-stream reader fills it; the
// script bridge compiles from it once it exists.
//
// Least version until the script bridge exists: the texts are only kept.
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
