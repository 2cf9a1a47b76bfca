// Saving 1,000 game variables (SaveVars: reading the old file back, merging,
// building the image, writing a temporary file, flushing and renaming it)
// against writing the same bytes with one fopen/fwrite/fclose. Compare the
// times of the two: the ratio is the price of the merge and of never losing
// a file.
//
// "DistinctFiles" saves one small group to N distinct files of one folder,
// then to 4N of another, each folder new: "growth" is the CPU time of the 4N
// saves over that of the N (about 4 when a save costs the same however many
// files the folder holds, 16 when each save reads every file before it; the
// goal is at most 8).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "bench/ThreadCpuSeconds.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "game/VariableDeclaration.h"

namespace {

const int kVariables = 1000;

bool AcceptDeclaration(const char*) { return true; }

std::string BenchDirectory() {
  static std::string directory;
  if (directory.empty()) {
    char pattern[] = "/tmp/tvk_bench_savevars_XXXXXX";
    directory = mkdtemp(pattern) ? pattern : "/tmp";
  }
  return directory;
}

// A controller with kVariables variables of every type in one group.
GameControl* GameWithVariables() {
  SetVariableDeclarationHooks({&AcceptDeclaration, nullptr});
  SetGameStartDirectory(BenchDirectory().c_str());
  GameControl* game = new GameControl;
  for (int i = 0; i < kVariables; ++i) {
    std::string name = "var" + std::to_string(i);
    game->DeclareVariable(tvkString(name.c_str(), 0), i % 3 == 2 ? 0 : i % 3, i % 5 == 0 ? 4 : 0,
                          tvkString("bench", 0));
  }
  return game;
}

void BM_SaveVars_1000(benchmark::State& state) {
  GameControl* game = GameWithVariables();
  for (auto _ : state) game->SaveVars("bench.dat", "bench");
  delete game;
}
BENCHMARK(BM_SaveVars_1000)->Unit(benchmark::kMicrosecond);

void BM_FwriteSameBytes_Reference(benchmark::State& state) {
  GameControl* game = GameWithVariables();
  game->SaveVars("bench.dat", "bench");
  std::vector<unsigned char> bytes;
  std::string path = BenchDirectory() + "/bench.dat";
  ReadWholeFile(path.c_str(), bytes);
  std::string copy = BenchDirectory() + "/reference.dat";
  for (auto _ : state) {
    FILE* file = fopen(copy.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  state.counters["bytes"] = double(bytes.size());
  delete game;
}
BENCHMARK(BM_FwriteSameBytes_Reference)->Unit(benchmark::kMicrosecond);

// CPU seconds of saving the group to `files` distinct files of a new folder.
double SaveDistinctFiles(GameControl* game, int files) {
  char pattern[] = "/tmp/tvk_bench_distinct_XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  SetGameStartDirectory(pattern);
  double start = ThreadCpuSeconds();
  for (int i = 0; i < files; ++i) game->SaveVars(("file" + std::to_string(i) + ".dat").c_str(), "small");
  double took = ThreadCpuSeconds() - start;
  SetGameStartDirectory(BenchDirectory().c_str());
  std::string command = std::string("rm -rf '") + pattern + "'";
  if (system(command.c_str()) != 0) return 0;
  return took;
}

void BM_SaveVars_DistinctFiles(benchmark::State& state) {
  const int files = int(state.range(0));
  GameControl* game = GameWithVariables();
  game->DeclareVariable(tvkString("smallScore", 0), 0, 0, tvkString("small", 0));
  double fewSeconds = 0, manySeconds = 0;
  for (auto _ : state) {
    fewSeconds += SaveDistinctFiles(game, files);
    manySeconds += SaveDistinctFiles(game, 4 * files);
  }
  double runs = double(state.iterations());
  state.counters["us_per_save_n"] = fewSeconds / runs / files * 1e6;
  state.counters["us_per_save_4n"] = manySeconds / runs / (4 * files) * 1e6;
  state.counters["growth"] = fewSeconds > 0 ? manySeconds / fewSeconds : 0;
  delete game;
}
BENCHMARK(BM_SaveVars_DistinctFiles)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
