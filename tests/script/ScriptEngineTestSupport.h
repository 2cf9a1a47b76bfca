// What the engine and actor-variable tests share: the started engine, a
// runner of top-level statements and probe variables in script memory that
// scripts write and the test reads natively.
#ifndef TVK_TESTS_SCRIPT_SCRIPTENGINETESTSUPPORT_H
#define TVK_TESTS_SCRIPT_SCRIPTENGINETESTSUPPORT_H

#include <cstdint>
#include <cstring>
#include <string>

#include "interpreter/script_driver.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_services.h"
#include "script/ScriptEngine.h"

using namespace interp;

namespace script_test {

struct Probe {
  int32_t i;
  int32_t padding;
  double d;
  char s[256];
};

// Starts the engine (once per process) and declares the probes
// tvkProbeI (int), tvkProbeD (double) and tvkProbeS (char[256]).
inline Probe* StartEngineWithProbe() {
  InitScriptEngine();
  static script_addr_t address = 0;
  static Probe* probe = static_cast<Probe*>(script_bind_host_variable(sizeof(Probe), &address));
  if (!probe) return nullptr;
  if (!FindScriptSymbol("tvkProbeI")) {
    script_parseString("int tvkProbeI @ %ld;", long(address + offsetof(Probe, i)));
    script_parseString("double tvkProbeD @ %ld;", long(address + offsetof(Probe, d)));
    script_parseString("char tvkProbeS[256] @ %ld;", long(address + offsetof(Probe, s)));
  }
  memset(probe, 0, sizeof(Probe));
  return probe;
}

// Compiles a text and runs its top-level statements; true when it compiled
// without any message.
inline bool RunText(const std::string& text) {
  ClearScriptMessages();
  SetScriptTopLevelRuns(true);
  int failed = script_parseString("%s", text.c_str());
  SetScriptTopLevelRuns(false);
  return failed == 0 && GetScriptOutput().length == 0;
}

inline std::string Output() {
  tvkString copy = GetScriptOutput();
  const char* text = copy.GetCharBuf();
  return text ? text : "";
}

}  // namespace script_test

#endif
