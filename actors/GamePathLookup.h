// The game's path of a name, as actors and executors look it up.
#ifndef TVK_ACTORS_GAMEPATHLOOKUP_H
#define TVK_ACTORS_GAMEPATHLOOKUP_H

#include "foundation/tvkString.h"

class Path;

// The path of the name from the controller's path table; for "random path"
// one of the table's paths drawn at random, whose name then replaces
// *name. Null for an unknown name, an empty table or no controller.
Path* LookUpGamePath(tvkString* name);

#endif
