// Declaration texts of game variables (see VariableDeclaration.h).
#include "game/VariableDeclaration.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/stVarInfo.h"
#include "interpreter/script_embedding.h"

namespace {

// Compared whole and case-sensitively by strcmp, so "X" or "xpos" is not reserved.
const char* const kReservedNames[] = {
    "x",      "y",         "xprevious", "yprevious", "width",     "height",               "r",
    "g",      "b",         "transp",    "pathpos",   "animpos",   "animindex",            "nframes",
    "angle",  "directional_velocity",   "xvelocity", "yvelocity", "xscreen",              "yscreen",
    "text",   "frame",     "xmouse",    "ymouse",    "musicvol",
};

// Script values are capped well inside script memory and the 32-bit sizes
// of the saved-variables file.
const uint64_t kLargestValue = 1u << 28;

}  // namespace

// A null name counts as not reserved.
bool IsReservedVariableName(const char* name) {
  if (!name) return false;
  for (const char* reserved : kReservedNames) {
    if (strcmp(name, reserved) == 0) return true;
  }
  return false;
}

// For example "_score2" passes, "2score" fails on its first character and "my-var" fails at '-'.
// An empty name fails because name[0] is '\0'. Names that pass the character test are still
// refused when the interpreter calls them keywords.
bool IsDeclarableVariableName(const char* name) {
  if (!name || !(isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (const char* p = name + 1; *p; ++p) {
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
  }
  return !interp_is_reserved_word(name);
}

// The product is taken in 64 bits, so no count wraps. A count of 0 or less means one element. A
// real array of 3 gives 24 bytes. An integer array of 2^27 elements gives 2^29 bytes, which is
// over kLargestValue, so the result is 0.
uint32_t VariableValueSize(int type, int32_t count) {
  uint64_t element = 0;
  switch (type) {
    case kIntegerVariable: element = 4; break;
    case kRealVariable: element = 8; break;
    case kStringVariable: element = kScriptTextLength; break;
    default: return 0;
  }
  uint64_t bytes = element * uint64_t(count > 0 ? count : 1);
  return bytes > kLargestValue ? 0 : uint32_t(bytes);
}

// The type indexes kTypeWords directly once the range check passes. With a 256-byte
// kScriptTextLength, ("names", string, 3, 4112) gives "char names[3][256] @ 4112;".
std::string VariableDeclarationText(const char* name, int type, int32_t count, script_addr_t address) {
  static const char* const kTypeWords[] = {"long", "double", "char"};
  if (type < kIntegerVariable || type > kStringVariable || !name) return std::string();
  std::string text = std::string(kTypeWords[type]) + " " + name;
  if (count > 0) text += "[" + std::to_string(count) + "]";
  // The length itself, not the MAX_SCRIPTTEXT macro: the binding must cover
  // exactly the storage kept for it, also before the prelude defines the
  // macro.
  if (type == kStringVariable) text += "[" + std::to_string(kScriptTextLength) + "]";
  text += " @ " + std::to_string(address) + ";";
  return text;
}

// Without the hook the flag is never raised and the result is true. With it, the flag is lowered
// again whatever the compile returns.
bool CompileVariableDeclaration(const char* text) {
  bool (*compile)(const char*) = CurrentVariableDeclarationHooks().compileDeclaration;
  if (!compile) return true;
  interp_set_declaring(true);
  bool compiled = compile(text);
  interp_set_declaring(false);
  return compiled;
}

// A null name or a missing hook does nothing.
void ForgetVariableSymbol(const char* name) {
  if (!name) return;
  if (void (*forget)(const char*) = CurrentVariableDeclarationHooks().forgetSymbol) forget(name);
}
