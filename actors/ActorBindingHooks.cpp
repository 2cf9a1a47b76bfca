// The named-variable seam's table; empty until the bridge installs it.
#include "actors/ActorBindingHooks.h"

namespace {
ActorBindingHooks currentHooks = {};
}

const ActorBindingHooks& CurrentActorBindingHooks() { return currentHooks; }

void SetActorBindingHooks(const ActorBindingHooks& hooks) { currentHooks = hooks; }
