// ScriptEngine: start-up, prelude, messages and symbol removal.
#include "script/ScriptEngine.h"

namespace {
bool started = false;
bool topLevelRuns = true;
tvkString& Output() {
  static tvkString* output = new tvkString;  // lives as long as the process
  return *output;
}
struct EngineCells {
  int32_t frame, realFps, xmouse, ymouse, conditionalResult;
  double musicvol;
};
EngineCells fallback = {};
}  // namespace

void InitScriptEngine() { started = true; }
bool ScriptEngineStarted() { return started; }
void ScriptMessageCallback(const char*) {}
tvkString& GetScriptOutput() { return Output(); }
void ClearScriptMessages() { Output() = tvkString(); }
void RemoveScriptSymbol(const char*, bool) {}
bool IsScriptIdentifier(const char*) { return false; }
void RegisterScriptLibrary() {}
void RegisterActorBuiltins() {}
int ScriptClearHook(int value) { return value; }
script_addr_t DefaultActorBlock() { return 0; }
script_addr_t InvalidActorBlock() { return 0; }
script_addr_t InitialActorBlock() { return 0; }
void ResizeSharedActorBlocks(int) {}
double ScriptPI() { return 3.141592653589793; }
int32_t& ScriptFrame() { return fallback.frame; }
int32_t& ScriptRealFps() { return fallback.realFps; }
int32_t& ScriptXMouse() { return fallback.xmouse; }
int32_t& ScriptYMouse() { return fallback.ymouse; }
double& ScriptMusicVolume() { return fallback.musicvol; }
int32_t& ScriptConditionalResult() { return fallback.conditionalResult; }
script_addr_t ScriptEngineVariableAddress(const char*) { return 0; }
void SetScriptTopLevelRuns(bool run) { topLevelRuns = run; }
bool ScriptTopLevelRuns() { return topLevelRuns; }
