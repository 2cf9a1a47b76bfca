// The game's animation definitions by name: game files of version 39 and
// later store each definition once and let actor records name it.
//
// Main thread.
#ifndef TVK_ACTORS_ANIMATIONDEFINITIONS_H
#define TVK_ACTORS_ANIMATIONDEFINITIONS_H

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "sprite/KrAction.h"

typedef GlMap<tvkString, KrAction, GlStringHash> AnimationDefinitionMap;
// The process-wide table the game stream fills.
AnimationDefinitionMap& AnimationDefinitions();

#endif
