#include "script/ScriptBridge.h"

#include "script/Script.h"
#include "script/ScriptEngine.h"

void InstallScriptBridge() {
  // Each part of the bridge adds its installation here as it lands.
  InstallScriptEngine();
  InstallScriptHooks();
}
