// A game whose script makes many actor timers of new names, played headless
// through the player's own start-up: the time of making them against the
// time of the quit (leaving play and the orderly shutdown) that ends them.
// Goal: the quit takes no longer than the making (teardown_over_making at
// most 1), at every count.
//
// One box's Create Actor script makes N timers on itself ("t0", "t1", ...,
// one minute each, so that none fires). Each run plays in a child process
// of its own (see many_actors.cpp for why). Counters: milliseconds of each
// phase (make: opening the game and the frames up to the one whose region
// step creates the box and runs its script; leave: the shutdown), those
// less the same phases of the game making no timers (the start-up every run
// pays), teardown_over_making (leave over make, both past the start-up),
// ns per timer of each, and the resident bytes the timers hold per timer.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "bench/PlayFrames.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/RunInChild.h"
#include "bench/StartGameFile.h"
#include "foundation/GameFilePath.h"
#include "foundation/tvkString.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/PlayerStartup.h"
#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"
#include "script/ScriptBridge.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"

namespace {

// The frame whose region step creates the box (its script makes the timers).
constexpr int kMakingFrame = 2;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident bytes of this process.
double ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Phases {
  double make = 0, leave = 0, bytesMade = 0;
  int timers = 0;
};

bool WriteGame(const std::string& fileName, int count) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 10, 10, 10, 10, 0xFC0000)});
  spec.scripts.push_back({"make", "int i; char name[32]; for (i = 0; i < " + std::to_string(count) +
                                      "; i++) { sprintf(name, \"t%d\", i); CreateTimer(\"Event Actor\", name, 60000); }",
                          {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("make").Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  return game.WriteTo(fileName);
}

// Plays the game file in the current directory up to the making frame, then
// quits; false when it does not open or the frames do not come.
bool Play(const std::string& fileName, Phases* phases) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  auto t0 = std::chrono::steady_clock::now();
  if (!StartGameFile(fileName)) return false;
  double before = ResidentBytes();
  int frames = PlayFrames(kMakingFrame);
  auto t1 = std::chrono::steady_clock::now();
  phases->bytesMade = ResidentBytes() - before;
  GlSList<Actor*>* boxes = ActorsByName().Find("box");
  phases->timers = boxes && boxes->Count() == 1 ? int(boxes->Front()->timers.numItems) : -1;
  ShutdownPlayer();
  auto t2 = std::chrono::steady_clock::now();
  phases->make = Seconds(t1 - t0);
  phases->leave = Seconds(t2 - t1);
  return frames == kMakingFrame;
}

// The fastest of a few runs of the game making count timers.
bool BestRun(int count, int runs, Phases* best) {
  std::string fileName = "tvk-timer-teardown-" + std::to_string(getpid()) + ".game";
  bool written = false;
  RunInChild([&](bool* ok) { return *ok = WriteGame(fileName, count); }, &written);
  if (!written) return false;
  bool any = false;
  for (int i = 0; i < runs; ++i) {
    Phases run;
    if (!RunInChild([&](Phases* out) { return Play(fileName, out); }, &run) || run.timers != count) break;
    if (!any || run.make + run.leave < best->make + best->leave) *best = run;
    any = true;
  }
  std::remove(fileName.c_str());
  return any;
}

void BM_TimerTeardown(benchmark::State& state) {
  const int count = int(state.range(0));
  Phases startup, made;
  bool ok = true;
  for (auto _ : state) {
    ok = BestRun(0, 3, &startup) && BestRun(count, 2, &made);
    if (!ok) break;
  }
  if (!ok) {
    state.SkipWithError("the game did not make its timers");
    return;
  }
  const double make = made.make - startup.make, leave = made.leave - startup.leave;
  state.counters["make_ms"] = made.make * 1e3;
  state.counters["leave_ms"] = made.leave * 1e3;
  state.counters["make_past_startup_ms"] = make * 1e3;
  state.counters["leave_past_startup_ms"] = leave * 1e3;
  state.counters["teardown_over_making"] = leave / make;
  state.counters["make_ns_per_timer"] = make / count * 1e9;
  state.counters["leave_ns_per_timer"] = leave / count * 1e9;
  state.counters["bytes_per_timer"] = made.bytesMade / count;
}

BENCHMARK(BM_TimerTeardown)->ArgName("timers")->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunPlayedGameBenchmarks(argc, argv);
}
