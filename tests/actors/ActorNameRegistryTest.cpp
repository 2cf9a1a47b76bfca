// The walk over the lists of the names a registry holds when the walk
// begins, checked against the plain way of doing it: copy every name first,
// then look each one up when its turn comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "actors/ActorNameRegistry.h"

namespace {

// Stand-ins for actors: only their addresses are stored.
Actor* FakeActor(uintptr_t n) { return reinterpret_cast<Actor*>(n * 16); }

// What a visit saw: the first actor of the list (every list made here holds
// a distinct one), or 0 for an empty list.
uintptr_t Seen(GlSList<Actor*>& list) { return list.Empty() ? 0 : reinterpret_cast<uintptr_t>(list.Front()); }

// The reference walk.
void WalkByCopiedNames(ActorNameRegistry& registry, const std::function<void(GlSList<Actor*>&)>& visit) {
  std::vector<tvkString> names;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> it(registry);
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
  for (const tvkString& name : names)
    if (GlSList<Actor*>* list = registry.Find(name)) visit(*list);
}

// What a visit may do to the registry, chosen by a seeded generator: nothing,
// remove a name, remove one and add it again, add a new name, or empty the
// whole registry (rarely).
struct Mutator {
  std::mt19937 rng;
  int names;
  uintptr_t nextActor = 1000000;

  Mutator(unsigned seed, int nameCount) : rng(seed), names(nameCount) {}

  static tvkString NameOf(int k) { return tvkString(("n" + std::to_string(k)).c_str()); }

  void Add(ActorNameRegistry& registry, int k) {
    GlSList<Actor*>* list = registry.FindOrAdd(NameOf(k));
    list->PushBack(FakeActor(nextActor++));
  }

  void Mutate(ActorNameRegistry& registry) {
    int what = int(rng() % 100);
    int k = int(rng() % uint32_t(names + 20));
    if (what < 40) return;
    if (what < 65) {
      registry.Remove(NameOf(k));
    } else if (what < 85) {
      registry.Remove(NameOf(k));
      Add(registry, k);
    } else if (what < 99) {
      Add(registry, names + int(rng() % 50));
    } else {
      registry.Clear();
      Add(registry, k);
    }
  }
};

void Fill(ActorNameRegistry& registry, int names) {
  for (int k = 0; k < names; ++k) registry.FindOrAdd(Mutator::NameOf(k))->PushBack(FakeActor(uintptr_t(k) + 1));
}

// Runs one walk with mutations and returns what it saw, in order.
template <typename Walk>
std::vector<uintptr_t> SeenByWalk(Walk walk, unsigned seed, int names) {
  ActorNameRegistry registry;
  Fill(registry, names);
  Mutator mutator(seed, names);
  std::vector<uintptr_t> seen;
  auto visit = [&](GlSList<Actor*>& list) {
    seen.push_back(Seen(list));
    mutator.Mutate(registry);
  };
  walk(registry, visit);
  // A second walk over what the first left: the order the table has now.
  walk(registry, [&](GlSList<Actor*>& list) { seen.push_back(Seen(list)); });
  return seen;
}

TEST(ActorNameRegistryWalk, VisitsWhatLookingUpCopiedNamesVisitsWhileTheTableChanges) {
  for (int names : {1, 5, 40, 300}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::vector<uintptr_t> expected = SeenByWalk(
          [](ActorNameRegistry& r, const std::function<void(GlSList<Actor*>&)>& v) { WalkByCopiedNames(r, v); },
          seed, names);
      std::vector<uintptr_t> actual = SeenByWalk(
          [](ActorNameRegistry& r, const std::function<void(GlSList<Actor*>&)>& v) { r.ForEachListOfNamesNow(v); },
          seed, names);
      ASSERT_EQ(actual, expected) << names << " names, seed " << seed;
    }
  }
}

// Cases laid out by hand: a name removed before its turn is skipped; a name
// removed and added again before its turn gives its new list; a name added
// during the walk waits for the next one.
TEST(ActorNameRegistryWalk, SkipsRemovedNamesFindsReaddedOnesAndLeavesNewOnesForLater) {
  ActorNameRegistry registry;
  registry.FindOrAdd(tvkString("a"))->PushBack(FakeActor(1));
  registry.FindOrAdd(tvkString("b"))->PushBack(FakeActor(2));
  registry.FindOrAdd(tvkString("c"))->PushBack(FakeActor(3));
  std::vector<tvkString> order;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> it(registry);
  for (it.Begin(); !it.Done(); it.Next()) order.push_back(it.Key());
  ASSERT_EQ(order.size(), 3u);
  // At the first visit: the second name goes, the third goes and comes back
  // with actor 30, and "d" arrives.
  std::vector<uintptr_t> seen;
  bool first = true;
  registry.ForEachListOfNamesNow([&](GlSList<Actor*>& list) {
    seen.push_back(Seen(list));
    if (!first) return;
    first = false;
    registry.Remove(order[1]);
    registry.Remove(order[2]);
    registry.FindOrAdd(order[2])->PushBack(FakeActor(30));
    registry.FindOrAdd(tvkString("d"))->PushBack(FakeActor(4));
  });
  auto firstActorOf = [&](const tvkString& name) {
    return name == tvkString("a") ? 1u : name == tvkString("b") ? 2u : 3u;
  };
  std::vector<uintptr_t> expected = {reinterpret_cast<uintptr_t>(FakeActor(firstActorOf(order[0]))),
                                     reinterpret_cast<uintptr_t>(FakeActor(30))};
  EXPECT_EQ(seen, expected);
}

}  // namespace
