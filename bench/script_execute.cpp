// Script::Execute of "x += 1;" for an event actor with 0, 3 and 20
// referenced actors (each filled before and written back after the run).
// Reports nanoseconds per run, the interpreter allocations per run (goal 0)
// and the time relative to filling and applying the event actor's block
// natively in the same run ("x_fill_apply"). Goal: 0 references in at most
// 1 us. A second benchmark times InitScriptEngine's first call.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "bench/SdlForBenchmarks.h"
#include "game/GameControl.h"
#include "interpreter/tracked_memory.h"
#include "script/Script.h"
#include "script/ScriptBridge.h"
#include "script/ScriptEngine.h"
#include "sprite/KrStage.h"
#include "bench/ThreadCpuSeconds.h"

using namespace interp;

namespace {

struct World {
  SDL_Surface* surface = nullptr;
  KrStage* stage = nullptr;
  GameControl* controller = nullptr;
  Actor* hero = nullptr;
  std::vector<Actor*> others;
};

World& TheWorld() {
  static World* world = nullptr;
  if (world) return *world;
  world = new World;
  SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
  SDL_putenv(const_cast<char*>("SDL_AUDIODRIVER=dummy"));
  StartSdlForBenchmarks(SDL_INIT_VIDEO);
  world->surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  world->stage = new KrStage(world->surface);
  world->controller = new GameControl;
  world->controller->CreateAxis();
  InstallScriptBridge();
  InitScriptEngine();
  world->hero = new Actor(tvkString("hero"), nullptr, kActorFilledRect, 20, 10, false, nullptr, false, -1);
  world->hero->Activate();
  for (int i = 0; i < 20; ++i) {
    std::string name = "other" + std::to_string(i);
    Actor* actor = new Actor(tvkString(name.c_str()), nullptr, kActorFilledRect, 20, 10, false, nullptr, false, -1);
    actor->Activate();
    world->others.push_back(actor);
  }
  return *world;
}

Script* ScriptReferencing(int count) {
  Script* script = new Script;
  GlGrowArray<tvkString> names;
  for (int i = 0; i < count; ++i) names.PushBack(tvkString(("other" + std::to_string(i)).c_str()));
  script->SetReferencedActors(names);
  script->SetText(tvkString("x += 1;"));
  script->Compile(true, false);
  return script;
}

void BM_Execute(benchmark::State& state) {
  World& world = TheWorld();
  Script* script = ScriptReferencing(int(state.range(0)));
  if (!script->IsValid()) {
    state.SkipWithError("the script did not compile");
    delete script;
    return;
  }
  script->Execute(world.hero, nullptr);  // first run allocates the level stack
  uint32_t requestsBefore = tracked_request_count();
  double start = ThreadCpuSeconds();
  int64_t runs = 0;
  for (auto _ : state) {
    script->Execute(world.hero, nullptr);
    ++runs;
  }
  double scriptSeconds = ThreadCpuSeconds() - start;
  uint32_t requests = tracked_request_count() - requestsBefore;

  double referenceStart = ThreadCpuSeconds();
  for (int64_t i = 0; i < runs; ++i) {
    world.hero->FillVariableBlock(0);
    world.hero->Vars()->x += 1;
    world.hero->ApplyVariableBlock(0);
  }
  double referenceSeconds = ThreadCpuSeconds() - referenceStart;

  state.counters["ns_per_run"] = runs ? scriptSeconds * 1e9 / double(runs) : 0;
  state.counters["allocations_per_run"] = runs ? double(requests) / double(runs) : 0;
  state.counters["x_fill_apply"] = referenceSeconds > 0 ? scriptSeconds / referenceSeconds : 0;
  delete script;
}

// The engine starts once per process: the first call is timed, later ones
// return at once (the ratio compares the two).
void BM_InitScriptEngine(benchmark::State& state) {
  double start = ThreadCpuSeconds();
  InitScriptEngine();
  double first = ThreadCpuSeconds() - start;
  double againStart = ThreadCpuSeconds();
  for (auto _ : state) InitScriptEngine();
  double again = (ThreadCpuSeconds() - againStart) / double(state.iterations());
  state.counters["first_call_us"] = first * 1e6;
  state.counters["x_later_call"] = again > 0 ? first / again : 0;
}
// Registered first: it must see the process's first start-up.
BENCHMARK(BM_InitScriptEngine)->Iterations(1000);
BENCHMARK(BM_Execute)->Arg(0)->Arg(3)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
