// The script seam's table; empty until the bridge installs its entries.
#include "actors/ActionScriptHooks.h"

namespace {
ActionScriptHooks currentHooks = {};
}

const ActionScriptHooks& CurrentActionScriptHooks() { return currentHooks; }

void SetActionScriptHooks(const ActionScriptHooks& hooks) { currentHooks = hooks; }

ScopedActionScriptHooks::ScopedActionScriptHooks(const ActionScriptHooks& hooks)
    : saved_(currentHooks) {
  currentHooks = hooks;
}

ScopedActionScriptHooks::~ScopedActionScriptHooks() { currentHooks = saved_; }
