// ScriptPrelude: the texts and tables the engine set-up feeds the
// interpreter: constant and key macros, the Actor and time types and the
// library prototypes. Data only; ScriptEngine decides the order.
#ifndef TVK_SCRIPT_SCRIPTPRELUDE_H
#define TVK_SCRIPT_SCRIPTPRELUDE_H

#include <string>
#include <vector>

struct stPreludeMacro {
  std::string name;
  long value;
};

// The constant macros (axes, animation states, event mask bits, name
// lengths...) in definition order.
const std::vector<stPreludeMacro>& PreludeConstantMacros();
// The key macros in definition order ("KEY_BACKSPACE" first,
// "KEY_GP2X_BUTTON_VOLDOWN" last); only lower-case letter keys.
const std::vector<stPreludeMacro>& PreludeKeyMacros();
// The stdio macros (EOF, NULL, SEEK_END, SEEK_CUR, SEEK_SET) defined after
// the stdlib prototypes.
const std::vector<stPreludeMacro>& PreludeLibraryMacros();

// "typedef struct stActorVars {" with the 26 built-in members, without the
// closing "} Actor;": the game's own actor variables are appended to it.
const char* ActorStructHead();
const char* ActorStructTail();
// "typedef struct st_Time { ... } stTime;"
const char* TimeStructText();

// Prototypes declared by the library registration, in order: maths, then
// stdlib and memory (after "typedef unsigned int size_t;"), then stdio
// (after the FILE type), then strings.
const std::vector<const char*>& MathPrototypes();
const std::vector<const char*>& StdlibPrototypes();
const std::vector<const char*>& StdioPrototypes();
const std::vector<const char*>& StringPrototypes();

#endif
