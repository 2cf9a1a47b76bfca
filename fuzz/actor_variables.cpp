// Fuzz target: the game's actor variable record (u16 count; per variable u16
// length, name bytes, kind byte). Input: byte 0 holds flags (bit 0: append
// to a game that already has an actor variable), the rest is the record.
// Whatever the bytes, only identifiers become variables, the script type
// Actor keeps the built-in layout in front and measures the block size, and
// resetting gives back the built-in type and the memory.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "actors/stActorVars.h"
#include "fuzz/FuzzInput.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_services.h"
#include "script/ActorVariables.h"
#include "script/ScriptEngine.h"

using namespace interp;

namespace {

struct Probe {
  script_addr_t address;
  int32_t* cell;
};

Probe& SizeProbe() {
  static Probe probe = [] {
    Probe made = {0, nullptr};
    made.cell = static_cast<int32_t*>(script_bind_host_variable(8, &made.address));
    script_parseString("int tvkFuzzSize @ %ld;", long(made.address));
    return made;
  }();
  return probe;
}

// sizeof(Actor) as scripts see it now.
int ScriptActorSize() {
  Probe& probe = SizeProbe();
  *probe.cell = -1;
  SetScriptTopLevelRuns(true);
  script_parseString("tvkFuzzSize = sizeof(Actor);");
  SetScriptTopLevelRuns(false);
  return *probe.cell;
}

bool Load(const std::vector<uint8_t>& bytes, bool append) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  bool complete = LoadActorVariables(stream, append);
  SDL_RWclose(stream);
  return complete;
}

uint64_t baseline = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  InitScriptEngine();
  if (size < 1) return 0;
  bool append = (data[0] & 1) != 0;
  if (!baseline) {
    ResetActorVariables();
    ScriptActorSize();
    baseline = script_memory().bytes_in_use();
  }
  if (append) Load({1, 0, 5, 0, 's', 'e', 'e', 'd', 0, 1}, false);
  Load(std::vector<uint8_t>(data + 1, data + size), append);

  int count = UserActorVariableCount();
  fuzz::check(count >= 0 && count <= 65535 + 1);
  fuzz::check(SavedBindingWordCount() == kBuiltInActorBindings + count + 2);
  int blockSize = CurrentActorBlockSize();
  fuzz::check(blockSize >= stActorVars::kBuiltInSize);
  fuzz::check(ScriptActorSize() == blockSize || count == 0);
  for (script_addr_t block : {DefaultActorBlock(), InvalidActorBlock(), InitialActorBlock()})
    fuzz::check(script_memory().block_size(block) >= uint32_t(blockSize));
  fuzz::check(FindScriptSymbol("x") && FindScriptSymbol("cloneindex") && FindScriptSymbol("collide"));

  ResetActorVariables();
  fuzz::check(UserActorVariableCount() == 0);
  fuzz::check(CurrentActorBlockSize() == stActorVars::kBuiltInSize);
  fuzz::check(ScriptActorSize() == stActorVars::kBuiltInSize);
  ClearScriptMessages();
  fuzz::check(script_memory().bytes_in_use() <= baseline + (1u << 20));
  return 0;
}
