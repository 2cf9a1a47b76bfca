#include "script/ScriptBridge.h"

#include "script/Script.h"

void InstallScriptBridge() {
  // Each part of the bridge adds its installation here as it lands.
  InstallScriptHooks();
}
