// What ClearGame and the destructor delete of other subsystems' objects.
//
// Least versions until actors, paths and scripts exist: nothing can create
// an actor, path or script yet, so their tables are empty and there is
// nothing to delete; the walks below only empty the tables.
#include "game/GameControl.h"

void GameControl::DeleteGameActors() {
  // Until actors exist: no actor can be running, so the registry holds no
  // list ClearGame would change.
}

void GameControl::DeleteKeyListener() { keyListener = nullptr; }

void GameControl::DeleteAxis() { axis = nullptr; }

void GameControl::DeletePaths() { paths.Clear(); }

void GameControl::DeleteScripts() { scripts.Clear(); }

void GameControl::ForgetActorStateSymbols() {
  // Until the script bridge exists the interpreter knows no actor names.
}

void GameControl::ForgetVariables() { variables.Clear(); }

void GameControl::ClearActorSideTables() {
  // Until load regions, activation-event lines and global script code exist
  // there is nothing to clear.
}
