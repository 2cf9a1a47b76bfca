// The game's animation definitions by name (game files of version 39 and
// later store each definition once and let actor records name it), and
// the definitions each actor name was given by its records.
//
// Main thread.
#ifndef TVK_ACTORS_ANIMATIONDEFINITIONS_H
#define TVK_ACTORS_ANIMATIONDEFINITIONS_H

#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "sprite/KrAction.h"

class Actor;

typedef GlMap<tvkString, KrAction, GlStringHash> AnimationDefinitionMap;
// The process-wide table the game stream fills.
AnimationDefinitionMap& AnimationDefinitions();

// Gives an actor an animation from a definition, unless it has one of that
// name. Least version until actor animations exist: the definition is kept
// under the actor's name (AnimationsGivenTo) for the animation code to build
// from; false when the actor is not a sprite actor.
bool AddActorAnimation(Actor* actor, const KrAction& definition);
// The definitions given to actors of the name, in the order given.
const std::vector<KrAction>* AnimationsGivenTo(const tvkString& actorName);
// Forgets what every actor name was given (a fresh load).
void ForgetGivenAnimations();

#endif
