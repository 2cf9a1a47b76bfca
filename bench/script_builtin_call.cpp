// A game builtin called from a compiled script against a plain script
// function doing the same work, in the same run: 10,000 calls of min()
// (the builtin) and of a script function min2() per iteration. The ratio
// builtin / script function is the price (or the saving) of the builtin
// calling convention. Also saveVars called from a script against the
// controller's SaveVars called directly with 1,000 variables: the ratio is
// the builtin's own overhead on a save.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "game/VariableDeclaration.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "script/GameBuiltins.h"

using namespace interp;

namespace {

const int kVariables = 1000;

void Silent(const char* text) { fprintf(stderr, "%s", text); }

// The environment, the builtins with their prototypes, and the two loops.
void SetUpOnce() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  set_message_callback(Silent);
  create_script_environment();
  // The time record type the prelude declares (getTime's prototype names it).
  script_parseString("typedef struct st_Time { int sec; int min; int hour; int mday; int mon; int year; "
                     "int wday; int yday; unsigned long sec_utc; } stTime;");
  for (auto table : {MathCanvasBuiltinTable, GameBuiltinTable}) {
    int count = 0;
    const script_lib_entry_t* entries = table(&count);
    for (int i = 0; i < count; ++i) {
      script_add_builtinfunc(entries[i].name, entries[i].function);
      if (script_parseString("%s", entries[i].prototype) != 0)
        fprintf(stderr, "prototype refused: %s\n", entries[i].prototype);
    }
  }
  run_script_text(
      "double min2(double a, double b) { if (a < b) return a; return b; }\n"
      "double viaBuiltin() { int i; double s = 0; for (i = 0; i < 10000; i++) s = s + min(i, 500.0); return s; }\n"
      "double viaScript() { int i; double s = 0; for (i = 0; i < 10000; i++) s = s + min2(i, 500.0); return s; }\n");
}

void BM_BuiltinCallFromScript(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) run_script_text("viaBuiltin();");
}
BENCHMARK(BM_BuiltinCallFromScript)->Unit(benchmark::kMicrosecond);

void BM_ScriptFunctionCall_Reference(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) run_script_text("viaScript();");
}
BENCHMARK(BM_ScriptFunctionCall_Reference)->Unit(benchmark::kMicrosecond);

bool AcceptDeclaration(const char*) { return true; }

std::string BenchDirectory() {
  static std::string directory;
  if (directory.empty()) {
    char pattern[] = "/tmp/tvk_bench_builtin_XXXXXX";
    directory = mkdtemp(pattern) ? pattern : "/tmp";
  }
  return directory;
}

GameControl* GameWithVariables() {
  SetVariableDeclarationHooks({&AcceptDeclaration, nullptr});
  SetGameStartDirectory(BenchDirectory().c_str());
  GameControl* game = new GameControl;
  for (int i = 0; i < kVariables; ++i) {
    std::string name = "var" + std::to_string(i);
    game->DeclareVariable(tvkString(name.c_str(), 0), i % 3 == 2 ? 0 : i % 3, i % 5 == 0 ? 4 : 0,
                          tvkString("bench", 0));
  }
  game->gameMode = 1;
  return game;
}

void BM_SaveVarsBuiltinFromScript_1000(benchmark::State& state) {
  SetUpOnce();
  GameControl* game = GameWithVariables();
  for (auto _ : state) run_script_text("saveVars(\"bench.dat\", \"bench\");");
  game->gameMode = 0;
  delete game;
}
BENCHMARK(BM_SaveVarsBuiltinFromScript_1000)->Unit(benchmark::kMicrosecond);

void BM_SaveVarsDirect_1000_Reference(benchmark::State& state) {
  GameControl* game = GameWithVariables();
  for (auto _ : state) game->SaveVars("bench.dat", "bench");
  game->gameMode = 0;
  delete game;
}
BENCHMARK(BM_SaveVarsDirect_1000_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
