#include "script/ScriptBridge.h"

#include "script/BuiltinBridgeHooks.h"

void InstallScriptBridge() {
  // Each part of the bridge adds its installation here as it lands.
  InstallGameBuiltinHooks();
}
