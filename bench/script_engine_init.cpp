// Engine start-up speed: InitScriptEngine (environment, macros, prelude
// types, 69 builtins and the C library with their prototypes, actor
// variables) once per process, and the rebuild of the Actor type that every
// game load with actor variables and every clear repeats; each against
// compiling a plain text of 300 declarations in the same run ("x_decl300":
// how many such texts the measured work costs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <SDL/SDL.h>

#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/symbol_table.h"
#include "script/ActorVariables.h"
#include "script/ScriptEngine.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

const std::string& Declarations() {
  static const std::string text = [] {
    std::string made;
    char line[64];
    for (int i = 0; i < 300; ++i) {
      snprintf(line, sizeof line, "double tvkBenchValue%d;\n", i);
      made += line;
    }
    return made;
  }();
  return text;
}

double ReferenceOnce() {
  double start = ThreadCpuSeconds();
  run_named_script_text(Declarations().c_str(), "reference.c");
  double took = ThreadCpuSeconds() - start;
  remove_symbols_of_source("reference.c");
  remove_source_name("reference.c");
  return took;
}

void BM_InitScriptEngine(benchmark::State& state) {
  double init = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    InitScriptEngine();
    init += ThreadCpuSeconds() - start;
  }
  double reference = ReferenceOnce();
  state.counters["init_ms"] = init * 1e3;
  state.counters["x_decl300"] = init / reference;
}
// The start-up happens once per process.
BENCHMARK(BM_InitScriptEngine)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ThreeVariables() {
  return {3, 0, 6, 0, 's', 'c', 'o', 'r', 'e', 0, 0, 6, 0, 's', 'p', 'e', 'e', 'd', 0, 1,
          6, 0, 'l', 'a', 'b', 'e', 'l', 0, 2};
}

void BM_LoadAndResetActorVariables(benchmark::State& state) {
  InitScriptEngine();
  std::vector<uint8_t> record = ThreeVariables();
  double work = 0, reference = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    SDL_RWops* stream = SDL_RWFromConstMem(record.data(), int(record.size()));
    LoadActorVariables(stream, false);
    SDL_RWclose(stream);
    ResetActorVariables();
    work += ThreadCpuSeconds() - start;
    reference += ReferenceOnce();
  }
  state.counters["x_decl300"] = work / reference;
}
BENCHMARK(BM_LoadAndResetActorVariables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
