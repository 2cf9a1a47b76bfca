// Games that declare many names to their scripts (tests/fixture/ManyNamesGame.h),
// played headless through the player's own start-up: load the game and play
// its first frames (where the scripts load on demand), then leave play (the
// orderly shutdown). One kind of name per benchmark: game variables and
// actor names at 5,000 and 20,000, user actor variables, global code texts,
// one script's referenced actor names and Draw Actor records each running
// its own script at 2,000 and 8,000; actor variables and as many actor names
// together at 5,000 and 20,000 of each.
//
// Every run plays in a child process of its own, as a player plays one game
// per process, and is timed on that process's CPU clock.
//
// Counters: CPU milliseconds of the load (opening the game and its first
// frames) and of leaving play; growth: the whole run at the larger count
// over the run at the smaller count of the same kind in the same run (4 is
// linear; goal: at most 8), load_growth and leave_growth the same per
// phase. BM_NamesPastTheLimit: a game loading one whose names go past the
// limit, against that game alone.
//
// `bench_many_names --write KIND COUNT FILE [NEXT [PREFIX]]` writes one of
// the games (KIND as the counters label it) for playing by hand; with NEXT
// (may be "-" for none), the box's script loads the game file NEXT, so games
// can be chained; PREFIX goes in front of every numbered name, so that the
// games of a chain can name different things.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/FastestPlay.h"
#include "bench/LoadAndLeave.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/RunInChild.h"
#include "tests/fixture/ManyNamesGame.h"

namespace {

constexpr int kFrames = 3;

using Phases = LoadAndLeavePhases;

bool Play(const std::string& fileName, Phases* phases) { return PlayLoadAndLeave(fileName, kFrames, phases); }

// A chained game loads its next one on its fourth frame; both games play
// this many in all.
constexpr int kChainFrames = 6;
constexpr int kMacroCodesSmaller = 4000;
bool PlayChain(const std::string& fileName, Phases* phases) {
  return PlayLoadAndLeave(fileName, kChainFrames, phases);
}

// The smaller count's run of each kind.
std::map<int, Phases> smaller;

void BM_ManyNames(benchmark::State& state) {
  fixture::NameKind kind = fixture::kAllNameKinds[state.range(0)];
  int count = int(state.range(1));
  state.SetLabel(fixture::NameKindLabel(kind));
  std::string fileName = "tvk-many-names-" + std::to_string(getpid()) + ".game";
  Phases best;
  auto write = [&](const std::string& file) { return fixture::ManyNamesGame(kind, count).WriteTo(file); };
  if (!FastestPlay(state, fileName, kFrames, write, Play, &best)) return;
  ReportLoadAndLeave(state, best);
  auto known = smaller.find(int(state.range(0)));
  if (known == smaller.end()) {
    smaller[int(state.range(0))] = best;
    return;
  }
  const Phases& base = known->second;
  ReportGrowth(state, best, base);
  state.counters["leave_growth"] = best.leave / base.leave;
}

// The smaller count of each kind first: the larger one divides by it.
BENCHMARK(BM_ManyNames)
    ->ArgNames({"kind", "names"})
    ->Args({0, 5000})
    ->Args({0, 20000})
    ->Args({1, 5000})
    ->Args({1, 20000})
    ->Args({2, 2000})
    ->Args({2, 8000})
    ->Args({3, 2000})
    ->Args({3, 8000})
    ->Args({4, 2000})
    ->Args({4, 8000})
    ->Args({5, 2000})
    ->Args({5, 8000})
    ->Args({6, 5000})
    ->Args({6, 20000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A game of 35,000 game variables whose box loads one of 60,000 others
// (other names: the first game's names keep their places, so most of the
// second's are refused past the 65,536 global names) against the second
// game played alone. Counter: over_alone, the chain's CPU over the second
// game's alone (goal: at most 4).
void BM_NamesPastTheLimit(benchmark::State& state) {
  char here[4096];
  if (!getcwd(here, sizeof here)) {
    state.SkipWithError("no working folder");
    return;
  }
  std::string stem = std::string(here) + "/tvk-names-past-limit-" + std::to_string(getpid());
  std::string second = stem + "-second.game", chain = stem + "-first.game";
  auto writeSecond = [&](const std::string& file) {
    return fixture::MinimalGameOf(fixture::ManyNamesSpec(fixture::NameKind::kGameVariables, 60000, "p"))
        .WriteTo(file);
  };
  auto writeChain = [&](const std::string& file) {
    fixture::GameSpec spec = fixture::ManyNamesSpec(fixture::NameKind::kGameVariables, 35000, "q");
    for (auto& script : spec.scripts)
      if (script.name == "everyFrame") script.text += " LoadGame(\"" + second + "\");";
    return writeSecond(second) && fixture::MinimalGameOf(spec).WriteTo(file);
  };
  Phases chained;
  if (!FastestPlay(state, chain, kChainFrames, writeChain, PlayChain, &chained)) return;
  // The second game alone, as often, each play in a child of its own.
  Phases alone;
  bool any = false;
  bool written = false;
  RunInChild([&](bool* ok) { return *ok = writeSecond(second); }, &written);
  for (int64_t i = 0; written && i < state.iterations(); ++i) {
    Phases run;
    if (!RunInChild([&](Phases* out) { return PlayChain(second, out); }, &run) || run.framesRun != kChainFrames)
      break;
    if (!any || run.Total() < alone.Total()) alone = run;
    any = true;
  }
  std::remove(second.c_str());
  if (!any) {
    state.SkipWithError("the second game did not play alone");
    return;
  }
  state.counters["alone_ms"] = alone.Total() * 1e3;
  state.counters["chain_ms"] = chained.Total() * 1e3;
  state.counters["over_alone"] = chained.Total() / alone.Total();
}

BENCHMARK(BM_NamesPastTheLimit)->Iterations(2)->Unit(benchmark::kMillisecond);

// A game of count global codes, each defining a macro and a function that
// returns it, whose box loads the game again on every frame: leaving the
// game forgets every code's source, then the codes compile anew. Counter:
// growth, the run at 16,000 codes over the run at 4,000 (linear is 4; goal:
// at most 8).
void BM_MacroCodesReloaded(benchmark::State& state) {
  char here[4096];
  if (!getcwd(here, sizeof here)) {
    state.SkipWithError("no working folder");
    return;
  }
  int count = int(state.range(0));
  std::string fileName = std::string(here) + "/tvk-macro-codes-" + std::to_string(getpid()) + ".game";
  auto write = [&](const std::string& file) {
    fixture::GameSpec spec = fixture::MacroCodesSpec(count);
    for (auto& script : spec.scripts)
      if (script.name == "everyFrame") script.text += " LoadGame(\"" + file + "\");";
    return fixture::MinimalGameOf(spec).WriteTo(file);
  };
  Phases best;
  if (!FastestPlay(state, fileName, kChainFrames, write, PlayChain, &best)) return;
  ReportLoadAndLeave(state, best);
  static Phases base;
  if (state.range(0) == kMacroCodesSmaller) {
    base = best;
    return;
  }
  ReportGrowth(state, best, base);
}

// The smaller count first: the larger one divides by it.
BENCHMARK(BM_MacroCodesReloaded)
    ->ArgNames({"codes"})
    ->Arg(kMacroCodesSmaller)
    ->Arg(4 * kMacroCodesSmaller)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// With a next game, the box's script loads that one (for chains of games).
int WriteGame(const char* label, const char* count, const char* path, const char* next, const char* prefix) {
  for (fixture::NameKind kind : fixture::kAllNameKinds) {
    if (strcmp(label, fixture::NameKindLabel(kind)) != 0) continue;
    fixture::GameSpec spec = fixture::ManyNamesSpec(kind, atoi(count), prefix ? prefix : "");
    if (next && strcmp(next, "-") != 0)
      for (auto& script : spec.scripts)
        if (script.name == "everyFrame") script.text += std::string(" LoadGame(\"") + next + "\");";
    return fixture::MinimalGameOf(spec).WriteTo(path) ? 0 : 1;
  }
  fprintf(stderr, "unknown kind %s\n", label);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && argc <= 7 && strcmp(argv[1], "--write") == 0)
    return WriteGame(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : nullptr, argc == 7 ? argv[6] : nullptr);
  return RunPlayedGameBenchmarks(argc, argv);
}
