// The game's builtin API: the host functions scripts call to act on the
// game, in three tables of {name, host function, prototype}.
//
// The engine set-up registers each table in its order (name with
// script_add_builtinfunc, then the prototype with script_parseString):
//   - the 20 maths and canvas builtins ("radtodeg" first, "rand" last),
//     registered with the scripts' C library;
//   - the 45 game builtins ("GetKeyState" first, "getHardwareID" last);
//   - the 4 builtins returning `Actor*` (getAllActorsInCollision, getclone,
//     getactor, CreateActor), registered again whenever the script type
//     `Actor` is rebuilt, since their prototypes name it.
//
// No builtin reports an error: failures show only as results (0, -1, a null
// pointer, the invalid-actor block, an empty text). Everything a builtin
// hands a script lives in script memory.
#ifndef TVK_SCRIPT_GAMEBUILTINS_H
#define TVK_SCRIPT_GAMEBUILTINS_H

#include "interpreter/script_embedding.h"

// The tables in registration order; `count` receives their length.
const script_lib_entry_t* MathCanvasBuiltinTable(int* count);
const script_lib_entry_t* GameBuiltinTable(int* count);
const script_lib_entry_t* ActorBuiltinTable(int* count);

#endif
