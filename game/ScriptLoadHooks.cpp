// The script-text seam's table; empty until the bridge installs its entries.
#include "game/ScriptLoadHooks.h"

namespace {
ScriptLoadHooks currentHooks = {};
}

const ScriptLoadHooks& CurrentScriptLoadHooks() { return currentHooks; }

ScriptLoadHooks SetScriptLoadHooks(const ScriptLoadHooks& hooks) {
  ScriptLoadHooks previous = currentHooks;
  currentHooks = hooks;
  return previous;
}
