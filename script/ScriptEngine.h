// ScriptEngine: the one-time start-up of the interpreter and the prelude it
// is given (macros, constants, key codes, the Actor and time types, the
// engine variables and the library), the collection of the interpreter's
// messages and the removal of script symbols by name.
//
// Invariant: everything the prelude binds with "@" lives in script memory:
// the engine variables below and the three shared actor blocks are script
// addresses, never host addresses. The host reaches them through the
// accessors here, which stay valid for the life of the process (script
// memory never moves).
//
// Main thread only.
#ifndef TVK_SCRIPT_SCRIPTENGINE_H
#define TVK_SCRIPT_SCRIPTENGINE_H

#include <cstdint>

#include "foundation/tvkString.h"
#include "interpreter/script_embedding.h"
#include "script/ScriptOutput.h"

// Creates the interpreter and feeds it the prelude; later calls return at
// once. Runs on first need (see InstallScriptEngine); at its end the
// variables of a game loaded before it are declared.
void InitScriptEngine();
// Whether InitScriptEngine has run.
bool ScriptEngineStarted();
// Fills the actors', the loader's and the game variables' hook tables with
// the actor-variable entries, which start the engine when first called.
// Safe to call more than once.
void InstallScriptEngine();

// {=== Messages
// The interpreter's message sink: adds a non-empty text to the script
// output text.
void ScriptMessageCallback(const char* text);
// The messages since the last ClearScriptMessages: the first ones whole,
// the rest counted and the last of them kept (ScriptOutput).
tvkString& GetScriptOutput();
void ClearScriptMessages();
// The same messages for a reader with room for `room` bytes (a log record).
ScriptOutput::Summary SummarizeScriptOutput(size_t room);
// }===

// {=== Names
// Takes a name out of the interpreter: its symbol when it has one, else
// (with alsoMacro) a macro of that name. Names that are not identifiers are
// refused with a logged warning.
void RemoveScriptSymbol(const char* name, bool alsoMacro);
// Whether a name from game data may become a script identifier: a letter
// or '_' followed by letters, digits and '_', at most 255 characters, and
// not a keyword of the script language. Logs nothing.
bool IsScriptIdentifier(const char* name);
// }===

// {=== Registration
// The interpreter's C library, the maths and canvas builtins and their
// prototypes.
void RegisterScriptLibrary();
// (Re)registers the builtins returning an Actor pointer; runs again
// whenever the script type Actor is rebuilt.
void RegisterActorBuiltins();
// Called at the end of clearing a game (the controller's clearFinished
// script-load hook, installed with the engine); does nothing and answers
// value.
int ScriptClearHook(int value);
// }===

// {=== Shared actor blocks (script addresses; 0 before start-up)
// All zero: what a variable named after an actor that is not running sees.
script_addr_t DefaultActorBlock();
// Zero with the name "invalid actor" and cloneindex -1: what the builtins
// returning an actor give when they find none.
script_addr_t InvalidActorBlock();
// Where the built-in actor variables are first declared.
script_addr_t InitialActorBlock();
// Reallocates the three blocks to a new block size (the default block
// zeroed again, the invalid-actor block refilled).
void ResizeSharedActorBlocks(int size);
// }===

// {=== Engine values
// Full-precision pi used by the angle builtins (scripts see PI to six
// decimals).
double ScriptPI();

// The engine variables scripts see as frame, real_fps, xmouse, ymouse,
// musicvol and conditionalResult: cells in script memory. The references
// are valid from the first call on, also before start-up.
int32_t& ScriptFrame();
int32_t& ScriptRealFps();
int32_t& ScriptXMouse();
int32_t& ScriptYMouse();
double& ScriptMusicVolume();
int32_t& ScriptConditionalResult();
// Their script addresses (0 when script memory was full at first use).
script_addr_t ScriptEngineVariableAddress(const char* name);
// }===

// {=== Interpreter switch
// Whether the top-level statements of the next texts run (off after the
// start-up; callers switch it on around a text and off again).
void SetScriptTopLevelRuns(bool run);
bool ScriptTopLevelRuns();
// }===

#endif
