// Name tables and name strings against the standard library, in one run:
// look-ups and inserts of 10,000 clone-shaped names ("enemy.1234") in GlMap
// against std::unordered_map<std::string, int>, equality and append of
// tvkString against std::string. Compare the pairs' times as ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

namespace {

// Each name is "<base>.<index>", with base cycling through four words by index modulo 4. Index 5,
// for example, gives "bullet.5". The index keeps all 10,000 names distinct, and the longest,
// "player.9999", fits the 32-byte buffer.
const int kNames = 10000;

typedef GlMap<tvkString, int, GlStringHash> NameMap;

std::vector<std::string> CloneNames() {
  std::vector<std::string> names;
  const char* bases[] = {"enemy", "bullet", "coin", "player"};
  for (int i = 0; i < kNames; ++i) {
    char name[32];
    snprintf(name, sizeof name, "%s.%d", bases[i % 4], i);
    names.push_back(name);
  }
  return names;
}

// Probes in a shuffled order, so that neither table walks its memory in
// insertion order.
std::vector<int> ProbeOrder() {
  std::vector<int> order(kNames);
  for (int i = 0; i < kNames; ++i) order[i] = i;
  // The fixed seed gives the same shuffled order on every run and to every benchmark, so both
  // tables answer the same probe sequence.
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  return order;
}

void BM_GlMapLookup(benchmark::State& state) {
  std::vector<std::string> names = CloneNames();
  std::vector<tvkString> keys;
  for (const std::string& name : names) keys.emplace_back(name.c_str());
  NameMap map;
  for (int i = 0; i < kNames; ++i) map.Add(keys[i], i);
  std::vector<tvkString> probes;
  // The probes are new tvkString objects built from the same text, not the keys held in the map,
  // so each look-up must match by content.
  for (int i : ProbeOrder()) probes.emplace_back(names[i].c_str());
  for (auto _ : state) {
    long sum = 0;
    // Every probe name was added at 444, so each Find hits. The sum over values 0 to 9,999 is
    // 49,995,000 per iteration.
    for (const tvkString& probe : probes) sum += *map.Find(probe);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_GlMapLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::vector<std::string> names = CloneNames();
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kNames; ++i) map.emplace(names[i], i);
  std::vector<std::string> probes;
  for (int i : ProbeOrder()) probes.push_back(names[i]);
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& probe : probes) sum += map.find(probe)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapLookup);

// The probes stay std::string and Find gets a C string. Whatever it costs to look up by raw text
// is therefore inside the timed loop, unlike BM_GlMapLookup, whose probes are already tvkString.
void BM_GlMapLookupByText(benchmark::State& state) {
  std::vector<std::string> names = CloneNames();
  NameMap map;
  for (int i = 0; i < kNames; ++i) map.Add(tvkString(names[i].c_str()), i);
  std::vector<std::string> probes;
  for (int i : ProbeOrder()) probes.push_back(names[i]);
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& probe : probes) sum += *map.Find(probe.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_GlMapLookupByText);

void BM_GlMapInsert(benchmark::State& state) {
  std::vector<std::string> names = CloneNames();
  std::vector<tvkString> keys;
  for (const std::string& name : names) keys.emplace_back(name.c_str());
  for (auto _ : state) {
    // The map is built inside the loop, so each iteration times 10,000 adds into an empty table
    // plus the table's destruction at the end of the iteration.
    NameMap map;
    for (int i = 0; i < kNames; ++i) map.Add(keys[i], i);
    benchmark::DoNotOptimize(map.numItems);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_GlMapInsert);

void BM_UnorderedMapInsert(benchmark::State& state) {
  std::vector<std::string> names = CloneNames();
  for (auto _ : state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kNames; ++i) map.emplace(names[i], i);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapInsert);

// Pairs of names: a third equal, the rest differing late in the text.
template <typename Str>
std::vector<std::pair<Str, Str> > ComparePairs() {
  std::vector<std::string> names = CloneNames();
  std::vector<std::pair<Str, Str> > pairs;
  // Stepping i by 2 gives 5,000 pairs. A pair is equal only when i is a multiple of 6 (1,667
  // pairs). The others pair a name with the next one, whose base word differs from the first
  // character ("coin.2" against "player.3").
  for (int i = 0; i + 1 < kNames; i += 2) {
    const std::string& other = i % 3 == 0 ? names[i] : names[i + 1];
    pairs.emplace_back(Str(names[i].c_str()), Str(other.c_str()));
  }
  return pairs;
}

void BM_TvkStringEquality(benchmark::State& state) {
  auto pairs = ComparePairs<tvkString>();
  for (auto _ : state) {
    int equal = 0;
    for (const auto& pair : pairs) equal += pair.first == pair.second;
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * pairs.size());
}
BENCHMARK(BM_TvkStringEquality);

void BM_StdStringEquality(benchmark::State& state) {
  auto pairs = ComparePairs<std::string>();
  for (auto _ : state) {
    int equal = 0;
    for (const auto& pair : pairs) equal += pair.first == pair.second;
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * pairs.size());
}
BENCHMARK(BM_StdStringEquality);

// Builds a 2,000-character text from short pieces, the way texts and
// messages are assembled.
void BM_TvkStringAppend(benchmark::State& state) {
  tvkString piece("word ");
  for (auto _ : state) {
    tvkString text;
    // 400 appends of the 5-character "word " give 2,000 characters. The text starts empty each
    // iteration, so all of its growth is timed.
    for (int i = 0; i < 400; ++i) text.Append(piece);
    benchmark::DoNotOptimize(text.length);
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_TvkStringAppend);

void BM_StdStringAppend(benchmark::State& state) {
  std::string piece("word ");
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < 400; ++i) text.append(piece);
    benchmark::DoNotOptimize(text.size());
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_StdStringAppend);

}  // namespace

BENCHMARK_MAIN();
