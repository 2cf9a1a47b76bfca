// Filing a game variable.
#include "game/GameControl.h"

// Least version until variables are declared to the interpreter: the
// definition is filed (no value yet) so that it can be declared once the
// interpreter compiles text; a later definition of the name replaces it.
void GameControl::DeclareVariable(const tvkString& name, int type, int count, const tvkString& group) {
  stVarInfo info;
  info.name = name;
  info.type = type;
  info.count = count;
  info.group = group;
  variables.Remove(name);
  variables.Add(name, info);
}
