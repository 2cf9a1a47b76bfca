// Saving 1,000 game variables (SaveVars: reading the old file back, merging,
// building the image, writing a temporary file, flushing and renaming it)
// against writing the same bytes with one fopen/fwrite/fclose. Compare the
// times of the two: the ratio is the price of the merge and of never losing
// a file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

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

}  // namespace

BENCHMARK_MAIN();
