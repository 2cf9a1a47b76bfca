// How a game variable is declared to the script interpreter.
//
// The controller keeps each variable's value in script memory itself and
// declares the name bound to that address with a binding text such as
// "long score @ 4112;", so the interpreter's global is the controller's
// storage and no address has to be read back from a script. The texts go
// to the interpreter only through the hook table below, which the script
// bridge fills when it starts, so the controller stays testable without a
// compiler and a test can see every text.
#ifndef TVK_GAME_VARIABLEDECLARATION_H
#define TVK_GAME_VARIABLEDECLARATION_H

#include <cstdint>
#include <string>

#include "interpreter/script_embedding.h"
#include "platform/HookTable.h"

// Names of built-in actor variables: a game variable may not take them.
bool IsReservedVariableName(const char* name);
// Whether the name can be a script variable at all: an identifier (a letter
// or '_' first, then letters, digits and '_') that is no keyword. Anything
// else would be compiled as code of the declaration text.
bool IsDeclarableVariableName(const char* name);

// Bytes of a variable's value: 4 per integer, 8 per real, MAX_SCRIPTTEXT
// (256) per string, times the array length when count > 0. 0 for an unknown
// type or a value too large to keep.
uint32_t VariableValueSize(int type, int32_t count);

// The text that declares the variable bound to the address, e.g.
// "long score @ 4112;" or "char names[3][256] @ 4112;". Empty
// for an unknown type.
std::string VariableDeclarationText(const char* name, int type, int32_t count, script_addr_t address);

struct VariableDeclarationHooks {
  // Compiles one declaration text in the global environment; the caller has
  // raised the interpreter's declaration flag. Main thread. Returns true when
  // the text compiled. The bridge's entry compiles it in the interpreter.
  // Null (before the bridge starts): nothing is compiled, no script sees the
  // variable, and the declaration counts as made.
  bool (*compileDeclaration)(const char* text);
  // Takes a variable's name out of the interpreter's symbols before its
  // storage is given back (a game is cleared, a variable declared anew).
  // Main thread. The bridge's entry removes the name from the interpreter.
  // Null: nothing was declared, so nothing is taken out.
  void (*forgetSymbol)(const char* name);
};

template <>
struct HookTableDefaults<VariableDeclarationHooks> : EmptyUntilInstalled<VariableDeclarationHooks> {};

inline const VariableDeclarationHooks& CurrentVariableDeclarationHooks() {
  return HookTable<VariableDeclarationHooks>::Current();
}
// Replaces the table; returns the previous one (tests put it back).
inline VariableDeclarationHooks SetVariableDeclarationHooks(const VariableDeclarationHooks& hooks) {
  return HookTable<VariableDeclarationHooks>::Set(hooks);
}

// Runs a declaration text through the hook with the declaration flag
// raised, and lowers it again.
bool CompileVariableDeclaration(const char* text);
void ForgetVariableSymbol(const char* name);

#endif
