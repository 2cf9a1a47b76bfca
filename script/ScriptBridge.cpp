#include "script/ScriptBridge.h"

void InstallScriptBridge() {
  // Each part of the bridge adds its installation here as it lands.
}
