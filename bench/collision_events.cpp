// Collision events among clones that all overlap: N clones of "c" stand on
// one spot, and c's Collision record for "c" runs a script that counts the
// event. Every frame has N x (N - 1) events, so a frame's cost grows with
// N squared when one event costs the same at any N: 600 clones against 200
// give 9 times the events. Played headless through the player's start-up,
// each run in a child process of its own (bench/FastestPlay.h).
//
// Counters: milliseconds of the frames after the one that loads the clones,
// and of leaving play; ns per event; at 600 (and 1,000) the growth of the
// frames and of leaving over the 200-clone run of the same session:
// frames_growth is the frames' time ratio (9 is a constant cost per event
// at 600, 25 was a cost per event growing with the clones), leave_growth
// the leave's (3 is linear in the clones). The frames are also timed on the
// thread's CPU clock (frames_cpu_ms, frames_cpu_growth), which the machine's
// other work does not stretch; the fastest play is the one of least CPU.
//
// BM_CollidingPairsByName: N actors in N / 2 pairs p.i / q.i, the two of a
// pair overlapping, the pairs 40 pixels apart in rows 200 pixels wide; p has
// a Collision record for "q" and q one for "p", each counting the event in
// a script. The events grow with N, so a frame that tests only the pairs
// that can touch grows 4 times from 1,000 actors to 4,000 (and from 2,000
// to 8,000): frames_cpu_ratio is that frames' CPU over the smaller run's in
// the same session (16 and 20 when every p was tested against every q).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "actors/ActionKinds.h"
#include "bench/FastestPlay.h"
#include "bench/PlayFrames.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/StartGameFile.h"
#include "bench/ThreadCpuSeconds.h"
#include "game/GameClock.h"
#include "platform/ClockHooks.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"

namespace {

// Frame 2 loads the clones; frames 3 to kFrames each run every event.
constexpr int kFrames = 5;
constexpr int kLoadingFrame = 2;
constexpr int kBaseCount = 200;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Phases {
  double load = 0, frames = 0, leave = 0;  // wall clock
  double cpuLoad = 0, cpuFrames = 0, cpuLeave = 0;
  int framesRun = 0;
  double Total() const { return cpuLoad + cpuFrames + cpuLeave; }
};

bool WriteGame(const std::string& file, int count) {
  std::vector<fixture::ActorRecordSpec> clones;
  for (int i = 0; i < count; ++i) clones.push_back(fixture::SolidCanvasActor("c", 100, 100, 10, 10, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(clones);
  fixture::VariableSpec hits;
  hits.name = "hits";
  hits.type = 0;
  hits.size = 4;
  spec.variables.push_back(hits);
  spec.scripts.push_back({"hit", "hits++;", {}});
  fixture::ActionTable table;
  table.name = "c";
  table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                              .Collision("c", 0, false)
                              .ScriptName("hit")
                              .Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(file);
}

bool Play(const std::string& fileName, Phases* phases) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  double c0 = ThreadCpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  if (!StartGameFile(fileName)) return false;
  auto t1 = t0;
  double c1 = c0;
  int frames = PlayFrames(kFrames, [&](int frame) {
    if (frame == kLoadingFrame) {
      c1 = ThreadCpuSeconds();
      t1 = std::chrono::steady_clock::now();
    }
  });
  double c2 = ThreadCpuSeconds();
  auto t2 = std::chrono::steady_clock::now();
  LeavePlay();
  double c3 = ThreadCpuSeconds();
  auto t3 = std::chrono::steady_clock::now();
  phases->cpuLoad = c1 - c0;
  phases->cpuFrames = c2 - c1;
  phases->cpuLeave = c3 - c2;
  phases->load = Seconds(t1 - t0);
  phases->frames = Seconds(t2 - t1);
  phases->leave = Seconds(t3 - t2);
  phases->framesRun = frames;
  return true;
}

// The pairs game: p.i at (40 (i % 5), 40 (i / 5)), q.i 10 pixels to its
// right, both 20 x 20.
bool WritePairsGame(const std::string& file, int count) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < count / 2; ++i) {
    int x = 40 * (i % 5), y = 40 * (i / 5);
    actors.push_back(fixture::SolidCanvasActor("p", x, y, 20, 20, 0x00FF00, i));
    actors.push_back(fixture::SolidCanvasActor("q", x + 10, y, 20, 20, 0xFF0000, i));
  }
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  fixture::VariableSpec hits;
  hits.name = "hits";
  hits.type = 0;
  hits.size = 4;
  spec.variables.push_back(hits);
  spec.scripts.push_back({"hit", "hits++;", {}});
  for (const char* name : {"p", "q"}) {
    fixture::ActionTable table;
    table.name = name;
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                                .Collision(name[0] == 'p' ? "q" : "p", 0, false)
                                .ScriptName("hit")
                                .Data());
    spec.actions.push_back(table);
  }
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(file);
}

Phases base;

void BM_CollisionEventsAmongClones(benchmark::State& state) {
  int count = int(state.range(0));
  std::string fileName = "tvk-collision-events-" + std::to_string(getpid()) + ".game";
  Phases best;
  if (!FastestPlay(state, fileName, kFrames, [&](const std::string& file) { return WriteGame(file, count); },
                   Play, &best))
    return;
  double events = double(kFrames - kLoadingFrame) * count * (count - 1);
  state.counters["frames_ms"] = best.frames * 1e3;
  state.counters["frames_cpu_ms"] = best.cpuFrames * 1e3;
  state.counters["leave_ms"] = best.leave * 1e3;
  state.counters["ns_per_event"] = best.frames / events * 1e9;
  if (count == kBaseCount) {
    base = best;
  } else if (base.framesRun) {
    state.counters["frames_growth"] = best.frames / base.frames;
    state.counters["frames_cpu_growth"] = best.cpuFrames / base.cpuFrames;
    state.counters["leave_growth"] = best.leave / base.leave;
  }
}

BENCHMARK(BM_CollisionEventsAmongClones)
    ->ArgName("clones")
    ->Arg(kBaseCount)
    ->Arg(600)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

std::map<int, Phases> pairRuns;

void BM_CollidingPairsByName(benchmark::State& state) {
  int count = int(state.range(0));
  std::string fileName = "tvk-colliding-pairs-" + std::to_string(getpid()) + ".game";
  Phases best;
  if (!FastestPlay(state, fileName, kFrames, [&](const std::string& file) { return WritePairsGame(file, count); },
                   Play, &best))
    return;
  state.counters["frames_cpu_ms"] = best.cpuFrames * 1e3;
  state.counters["ns_per_event"] = best.cpuFrames / (double(kFrames - kLoadingFrame) * count) * 1e9;
  pairRuns[count] = best;
  if (pairRuns.count(count / 4)) state.counters["frames_cpu_ratio"] = best.cpuFrames / pairRuns[count / 4].cpuFrames;
}

BENCHMARK(BM_CollidingPairsByName)
    ->ArgName("actors")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunPlayedGameBenchmarks(argc, argv); }
