// Least version until paths are loaded from the game data on demand: the
// look-up answers only what the controller's path table already holds.
#include "actors/GamePathLookup.h"

#include <cstdlib>

#include "game/GameControl.h"

Path* LookUpGamePath(tvkString* name) {
  GameControl* controller = TheGameControl();
  if (!controller || !name) return nullptr;
  if (*name == "random path") {
    int count = int(controller->paths.numItems);
    if (count == 0) return nullptr;
    int pick = rand() % count;
    GlMapIterator<tvkString, Path*, GlStringHash> it(controller->paths);
    for (it.Begin(); !it.Done() && pick > 0; it.Next()) --pick;
    *name = it.Key();
    return it.Value();
  }
  Path** path = controller->paths.Find(*name);
  return path ? *path : nullptr;
}
