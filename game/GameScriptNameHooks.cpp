// The script-name seam's table; empty until the bridge installs it.
#include "game/GameScriptNameHooks.h"

namespace {
GameScriptNameHooks currentHooks = {};
}

const GameScriptNameHooks& CurrentGameScriptNameHooks() { return currentHooks; }

void SetGameScriptNameHooks(const GameScriptNameHooks& hooks) { currentHooks = hooks; }
