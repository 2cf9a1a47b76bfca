// The frame step and the collision step at 320 x 240 x 16.
//
// BM_FrameStep: N canvas actors moving on a path; one frame step each
// iteration (messages, updates, collisions, view, draw). The reference, in
// the same run, moves the same images directly and draws: the engine's share
// of the frame. Counters: microseconds per frame of both, the ratio, and ns
// per actor (flat from 1,000 to 5,000 when the step scales linearly). Goal:
// 1,000 actors in at most 2 ms.
//
// The machine's own scaling, in the same run: after the frames, as many
// plain walks over N separately allocated objects of an actor's footprint
// (2.5 KB), reading a word from each of their cache lines. Counter
// walk_ns_per_object; at counts above 1,000, per_actor_growth and
// walk_growth give ns per actor (per object) relative to the 1,000 run: 1.0
// is flat, and the walk's figure is what the memory system allows for that
// footprint. per_actor_added_ns and walk_added_ns give the same as
// nanoseconds added per actor (per object).
//
// BM_CollisionStep: N actors in the collision set, half of them "a" with a
// Collision record naming "b" (named) or "Any Actor"; one collision step per
// iteration. Counters: microseconds per step of each and their ratio.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "actors/Action.h"
#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Collisions.h"
#include "actors/Path.h"
#include "bench/SdlForBenchmarks.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/ClockHooks.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ActionTableWriter.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct World {
  ScopedVirtualClock clock{1000};
  SDL_Surface* screen;
  KrStage* stage;
  GameControl* controller;
  Path* path;
  std::vector<Actor*> actors;

  World() {
    screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
    controller->axis->SetPosition(0, 0, false);
    controller->gameMode = 1;
    controller->frameRate = 30;
    controller->msPerFrame = 33;
    path = new Path(tvkString("loop"), 2, 120);
    path->AddPoint(0, 0, 1);
    path->AddPoint(100, 60, 1);
  }
  ~World() {
    for (Actor* actor : actors) delete actor;
    controller->DeliverActorMessages();
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    delete controller;
    delete stage;
    delete path;
    Actor::RemoveAllCloneCounters();
    ClearCollisionPairs();
  }

  Actor* AddActor(const char* name, int x, int y) {
    Actor* actor = new Actor(tvkString(name), nullptr, kActorCanvas, 8, 8, false, nullptr, true, -1);
    actor->SetPosition(x, y, false);
    actor->Activate();
    actors.push_back(actor);
    return actor;
  }

  void Frame() {
    clock.Advance(33);
    controller->RunFrameStep();
  }
};

void AddMovingActors(World& world, int count) {
  std::mt19937 rng(count);
  std::uniform_int_distribution<int> px(0, 210), py(0, 170);
  for (int i = 0; i < count; ++i) {
    Actor* actor = world.AddActor("mover", px(rng), py(rng));
    actor->xPath = world.path;
    actor->yPath = world.path;
    actor->SetPathOrigin(actor->GetImageX(), actor->GetImageY());
  }
  world.controller->DeliverActorMessages();
}

// Stand-in for an actor's memory (the Actor object, its variable blocks,
// node and image together), one allocation per actor.
constexpr int kFootprintBytes = 2560;
constexpr int kLinesReadPerObject = kFootprintBytes / 64;

struct Footprint {
  uint64_t words[kFootprintBytes / sizeof(uint64_t)];
};

class FootprintWalk {
 public:
  explicit FootprintWalk(int count) {
    for (int i = 0; i < count; ++i) objects_.push_back(new Footprint{});
  }
  ~FootprintWalk() {
    for (Footprint* object : objects_) delete object;
  }
  // Reads one word from each of the object's lines and writes one.
  uint64_t Walk() {
    constexpr int kStride = 64 / int(sizeof(uint64_t));
    uint64_t sum = 0;
    for (Footprint* object : objects_) {
      for (int line = 0; line < kLinesReadPerObject; ++line) sum += object->words[line * kStride];
      object->words[0] = sum;
    }
    return sum;
  }

 private:
  std::vector<Footprint*> objects_;
};

// ns per actor and per walked object at the goal's count, the base of the
// growth counters of the larger counts.
constexpr int kGrowthBaseCount = 1000;
struct ScalingBase {
  int count = 0;
  double stepNsPerActor = 0, walkNsPerObject = 0;
};
ScalingBase scalingBase;

void BM_FrameStep(benchmark::State& state) {
  World world;
  int count = int(state.range(0));
  AddMovingActors(world, count);
  world.Frame();
  FootprintWalk footprints(count);
  double step = 0, reference = 0;
  uint64_t walkSum = 0;
  int64_t frames = 0;
  int shift = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.Frame();
    auto t1 = std::chrono::steady_clock::now();
    shift = (shift + 1) % 60;
    for (Actor* actor : world.actors)
      actor->GetImage()->SetPosition(FixedPoint(actor->originX + shift), FixedPoint(actor->originY + shift / 2));
    world.stage->Draw();
    auto t2 = std::chrono::steady_clock::now();
    step += Seconds(t1 - t0);
    reference += Seconds(t2 - t1);
    ++frames;
    state.SetIterationTime(Seconds(t1 - t0));
  }
  if (!frames) return;
  // Walked apart from the frames so that it does not evict their data.
  auto w0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < frames; ++i) walkSum += footprints.Walk();
  double walk = Seconds(std::chrono::steady_clock::now() - w0);
  double stepNs = step / frames / count * 1e9;
  double walkNs = walk / frames / count * 1e9;
  benchmark::DoNotOptimize(walkSum);
  state.counters["frame_us"] = step / frames * 1e6;
  state.counters["reference_us"] = reference / frames * 1e6;
  state.counters["frame_over_reference"] = step / reference;
  state.counters["ns_per_actor"] = stepNs;
  state.counters["walk_ns_per_object"] = walkNs;
  if (count == kGrowthBaseCount) {
    scalingBase = {count, stepNs, walkNs};
  } else if (scalingBase.count && count > scalingBase.count) {
    state.counters["per_actor_growth"] = stepNs / scalingBase.stepNsPerActor;
    state.counters["walk_growth"] = walkNs / scalingBase.walkNsPerObject;
    state.counters["per_actor_added_ns"] = stepNs - scalingBase.stepNsPerActor;
    state.counters["walk_added_ns"] = walkNs - scalingBase.walkNsPerObject;
  }
}

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(5000)->ArgName("actors")->UseManualTime()->Unit(
    benchmark::kMicrosecond);

Action* CollisionAction(const char* name, const char* other) {
  fixture::ActionTable table;
  table.name = name;
  table.records = {
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision).Collision(other, 0, false).ScriptName("hit").Data()};
  fixture::ByteWriter out;
  fixture::WriteActionTable(out, table, 50);
  SetGameFileVersion(50);
  SetStringsScrambled(true);
  SetStreamStringPrefixed(true);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Action* action = new Action;
  action->Load(stream);
  tvkRWclose(stream);
  SetStringsScrambled(false);
  SetStreamStringPrefixed(false);
  SetGameFileVersion(0);
  return action;
}

double CollisionStepSeconds(int count, const char* other, int steps) {
  World world;
  Action* action = CollisionAction("a", other);
  std::mt19937 rng(count);
  std::uniform_int_distribution<int> px(0, 300), py(0, 220);
  for (int i = 0; i < count; ++i) {
    Actor* actor = world.AddActor(i % 2 ? "b" : "a", px(rng), py(rng));
    if (i % 2 == 0) {
      actor->GetAction(true);
      world.controller->AddCollisionActor(actor);
    }
  }
  world.controller->DeliverActorMessages();
  world.controller->CheckCollisions();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) world.controller->CheckCollisions();
  auto t1 = std::chrono::steady_clock::now();
  (void)action;
  return Seconds(t1 - t0) / steps;
}

void BM_CollisionStep(benchmark::State& state) {
  int count = int(state.range(0));
  double named = 0, any = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    named += CollisionStepSeconds(count, "b", 5);
    any += CollisionStepSeconds(count, kAnyActorKey, 5);
    ++runs;
  }
  if (!runs) return;
  state.counters["named_us"] = named / runs * 1e6;
  state.counters["any_actor_us"] = any / runs * 1e6;
  state.counters["any_over_named"] = any / named;
}

BENCHMARK(BM_CollisionStep)->Arg(50)->Arg(200)->Arg(500)->ArgName("actors")->Iterations(3)->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartSdlForBenchmarks(SDL_INIT_VIDEO) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
