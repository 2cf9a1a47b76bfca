// Declaring the game's own variables to the script interpreter.
#include <string>

#include "game/GameControl.h"
#include "game/VariableDeclaration.h"
#include "platform/tvkLog.h"

// Script memory is handed back only when variableStorage.Remove finds the address, so a record
// whose address was never added there only loses its symbol.
void GameControl::ReleaseVariable(const stVarInfo& variable) {
  tvkString name = variable.name;
  ForgetVariableSymbol(name.GetCharBuf());
  if (variable.data && variableStorage.Remove(variable.data)) script_release_host_variable(variable.data);
}

bool GameControl::DeclareVariable(const tvkString& name, int type, int count, const tvkString& group) {
  // Declared once a record as the game loads: each refusal names its variable.
  tvkLogGameDataScope onceARecord;
  tvkString text = name;
  const char* nameText = text.GetCharBuf();
  // An empty or reserved name is refused without a log line, unlike the refusals below.
  if (name.length == 0 || IsReservedVariableName(nameText)) return false;
  if (!IsDeclarableVariableName(nameText)) {
    tvkLog(TVK_LOG_WARNING, "GAME", "variable \"%s\" refused: not a script identifier", nameText);
    return false;
  }
  uint32_t size = VariableValueSize(type, count);
  // A size of zero is how VariableValueSize rejects the type and count pair.
  if (size == 0) {
    tvkLog(TVK_LOG_WARNING, "GAME", "variable \"%s\" refused: type %d with %d elements", nameText, type, count);
    return false;
  }
  // The earlier declaration is released before the new one is tried, so a redeclaration that fails
  // further down leaves the name undeclared.
  if (const stVarInfo* earlier = variables.Find(name)) {
    ReleaseVariable(*earlier);
    variables.Remove(name);
  }
  script_addr_t address = 0;
  if (!script_bind_host_variable(size, &address)) {
    tvkLog(TVK_LOG_WARNING, "GAME", "variable \"%s\" refused: no script memory for %u bytes", nameText, size);
    return false;
  }
  std::string declaration = VariableDeclarationText(nameText, type, count, address);
  if (!CompileVariableDeclaration(declaration.c_str())) {
    // The memory bound above is given back when compiling fails, so a refused declaration keeps
    // none.
    script_release_host_variable(address);
    return false;
  }
  // Recorded only after the declaration compiled, which is what lets ReleaseVariable release it
  // later.
  variableStorage.Add(address, 1);
  variables.Add(name, stVarInfo(name, uint8_t(type), count, group, address, size));
  return true;
}
