// The process-wide name tables of actors. They outlive a controller: an
// actor deleted after its controller still leaves its name's list.
#ifndef TVK_ACTORS_ACTORNAMEREGISTRY_H
#define TVK_ACTORS_ACTORNAMEREGISTRY_H

#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class Actor;

// Every actor by name, in registration order, running or loaded. Shared with
// the actor code; process-wide (it outlives a controller).
typedef GlMap<tvkString, GlSList<Actor*>, GlStringHash> ActorNameRegistry;
ActorNameRegistry& ActorsByName();
// The running actors that are active (in view, or kept active out of view),
// by name; kept by the frame step's markers. Process-wide.
ActorNameRegistry& ActiveActorsByName();
// Takes a deleted actor out of the active-actors table.
void ForgetActiveActor(Actor* actor);

#endif
