// Actors each running a timer and a path: the time of one frame's updates
// (the due timers with their timer events, then every actor's path step and
// its Move To and pending-action checks; no drawing) per actor must stay
// flat from 100 to 5,000 actors. The counters give the time per actor at
// each count and the ratio of 5,000 over 100 (about 1 when flat), and the
// same ratio of a reference walk that only reads each actor's memory: the
// part of the growth the caches explain.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "actors/Action.h"
#include "actors/ActionExecutors.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Path.h"
#include "bench/SdlForBenchmarks.h"
#include "foundation/ReadingSettings.h"
#include "game/TimerList.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/ClockHooks.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ActionTableWriter.h"

namespace {

constexpr int kFrameMs = 33;
constexpr int kFramesPerMeasure = 30;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The Action of "enemy": a Timer event "tick" whose action runs on the
// event actor (Event Disable of an event it never gets).
void LoadEnemyAction() {
  fixture::ActionTable table;
  table.name = "enemy";
  table.records = {fixture::ActionRecordBuilder(kActionEventEnable, kEventTimer)
                       .EventName("tick")
                       .Target("Event Actor")
                       .Data()};
  fixture::ByteWriter out;
  SetStringsScrambled(true);
  SetStreamStringPrefixed(true);
  SetGameFileVersion(50);
  fixture::WriteActionTable(out, table, 50);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  (new Action)->Load(stream);
  tvkRWclose(stream);
}

struct World {
  SDL_Surface* screen;
  KrStage* stage;
  GameControl* controller;
  ScopedVirtualClock clock;
  Path* path;
  std::vector<Actor*> actors;
  double timerSeconds = 0;

  explicit World(int count) {
    screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
    controller->gameMode = 1;
    path = new Path(tvkString("walk"), 3, 60);
    path->AddPoint(0, 0, 1);
    path->AddPoint(50, 20, 1);
    path->AddPoint(100, 0, 1);
    controller->paths.Add(tvkString("walk"), path);
    LoadEnemyAction();
    for (int i = 0; i < count; ++i) {
      Actor* actor = new Actor(tvkString("enemy"), nullptr, kActorFilledRect, 8, 8, false, nullptr,
                               true, -1);
      actor->Activate();
      actor->GetAction(true);
      actor->SetPosition(i % 300, i / 300, false);
      actors.push_back(actor);
    }
    controller->DeliverActorMessages();
    ExecChangePath("enemy", "walk", 0);
    ExecCreateTimer("enemy", "tick", kFrameMs);
  }
  ~World() {
    for (Actor* actor : actors) delete actor;
    tvkRemoveAllTimers();
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    controller->DeliverActorMessages();
    delete controller;
    delete stage;
    Actor::RemoveAllCloneCounters();
  }

  // The updates of one frame, as the frame step runs them for actors on a
  // path (the step itself belongs to the controller).
  void Frame() {
    clock.Advance(kFrameMs);
    auto start = std::chrono::steady_clock::now();
    while (tvkRunDueTimers()) {
    }
    timerSeconds += Seconds(std::chrono::steady_clock::now() - start);
    for (Actor* actor : actors) {
      stActorVars* v = actor->Vars();
      int frame = int(v->pathxpos) + 1;
      if (frame >= actor->xPath->GetFrameCount()) frame = 0;
      v->pathxpos = v->pathypos = frame;
      actor->SetPosition(actor->originX + actor->xPath->GetX(frame),
                         actor->originY + actor->xPath->GetY(frame), false);
      actor->UpdateMoveTo();
      actor->RunPendingActions();
    }
  }

  // Seconds per actor of one frame, averaged over several frames.
  double Measure() {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerMeasure; ++i) Frame();
    auto end = std::chrono::steady_clock::now();
    return Seconds(end - start) / kFramesPerMeasure / double(actors.size());
  }
  // The reference: a walk that only reads what every actor's update
  // touches (its record, its variable block, its image), per actor. Its
  // growth with the count is what the memory caches alone cost.
  double MeasureReference() {
    volatile double sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerMeasure; ++i) {
      double sum = 0;
      for (Actor* actor : actors)
        sum += actor->Vars()->x + actor->GetImageX() + actor->IsActive() + actor->timers.numItems;
      sink = sink + sum;
    }
    auto end = std::chrono::steady_clock::now();
    return Seconds(end - start) / kFramesPerMeasure / double(actors.size());
  }
  // Of that, the share of the timers.
  double TimerShare() const { return timerSeconds / kFramesPerMeasure / double(actors.size()); }
};

void BM_TimersAndPaths(benchmark::State& state) {
  double small = 0, middle = 0, large = 0, smallTimers = 0, largeTimers = 0;
  double smallReference = 0, largeReference = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    {
      World world(100);
      small += world.Measure();
      smallTimers += world.TimerShare();
      smallReference += world.MeasureReference();
    }
    {
      World world(1000);
      middle += world.Measure();
    }
    {
      World world(5000);
      large += world.Measure();
      largeTimers += world.TimerShare();
      largeReference += world.MeasureReference();
    }
    ++runs;
  }
  if (!runs) return;
  state.counters["ns_per_actor_100"] = small / runs * 1e9;
  state.counters["ns_per_actor_1000"] = middle / runs * 1e9;
  state.counters["ns_per_actor_5000"] = large / runs * 1e9;
  state.counters["ratio_5000_over_100"] = large / small;
  state.counters["ratio_1000_over_100"] = middle / small;
  state.counters["timer_ns_per_actor_100"] = smallTimers / runs * 1e9;
  state.counters["timer_ns_per_actor_5000"] = largeTimers / runs * 1e9;
  state.counters["reference_ratio_5000_over_100"] = largeReference / smallReference;
  state.counters["ratio_over_reference"] = (large / small) / (largeReference / smallReference);
}

BENCHMARK(BM_TimersAndPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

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
