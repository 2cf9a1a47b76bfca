// The sets behind collision contacts (a flat set of actors, the ordered pairs
// in contact, the frame's unordered pairs), each driven by random operations
// and checked after every one against a std::set model. The actors are
// addresses in a buffer, never used as actors, a fixed stride apart as an
// allocator hands them out; narrow strides and few slots make long probe
// runs that wrap round the end of the array, where removal is easy to get
// wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "actors/ActorPointerSet.h"
#include "actors/CollisionPairSet.h"
#include "actors/UnorderedActorPairs.h"

namespace {

struct Population {
  const char* what;
  size_t stride;  // bytes between two actors
  int actors;     // distinct actors (one of them null where allowed)
  int operations;
};

const Population kPopulations[] = {
    {"few actors 16 bytes apart", 16, 12, 4000},
    {"actors 1 KB apart", 1024, 60, 6000},
    {"actors 4 KB apart", 4096, 300, 20000},
    {"many actors 48 bytes apart", 48, 700, 20000},
};

// Every actor (or pair) is looked up after this many steps; in between,
// the one the step touched.
constexpr int kFullCheckEvery = 16;

std::vector<Actor*> Actors(const Population& population, bool withNull) {
  static std::vector<char> buffer(1 << 21);
  std::vector<Actor*> actors;
  if (withNull) actors.push_back(nullptr);
  for (int i = static_cast<int>(actors.size()); i < population.actors; ++i)
    actors.push_back(reinterpret_cast<Actor*>(buffer.data() + i * population.stride));
  return actors;
}

TEST(ActorPointerSet, AgreesWithASetModel) {
  for (const Population& population : kPopulations) {
    SCOPED_TRACE(population.what);
    std::vector<Actor*> actors = Actors(population, true);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, population.actors - 1);
    ActorPointerSet set;
    std::set<Actor*> model;
    for (int step = 0; step < population.operations; ++step) {
      Actor* actor = actors[pick(random)];
      int kind = static_cast<int>(random() % 100);
      if (kind < 55) {
        ASSERT_EQ(set.Insert(actor), model.insert(actor).second) << "insert at step " << step;
      } else if (kind < 99) {
        ASSERT_EQ(set.Erase(actor), model.erase(actor) == 1) << "erase at step " << step;
      } else {
        set.Clear();
        model.clear();
      }
      ASSERT_EQ(set.Count(), static_cast<int>(model.size())) << "step " << step;
      ASSERT_EQ(set.Contains(actor), model.count(actor) == 1) << "step " << step;
      if (step % kFullCheckEvery != 0) continue;
      for (Actor* probe : actors) ASSERT_EQ(set.Contains(probe), model.count(probe) == 1) << "step " << step;
    }
    std::multiset<Actor*> visited;
    set.ForEach([&](Actor* actor) { visited.insert(actor); });
    EXPECT_EQ(visited, std::multiset<Actor*>(model.begin(), model.end()));
  }
}

TEST(ActorPointerSet, MovedSetKeepsItsActorsAndTheSourceIsEmpty) {
  std::vector<Actor*> actors = Actors(kPopulations[1], false);
  ActorPointerSet source;
  for (Actor* actor : actors) source.Insert(actor);
  ActorPointerSet moved(std::move(source));
  EXPECT_EQ(source.Count(), 0);
  EXPECT_FALSE(source.Contains(actors[0]));
  EXPECT_EQ(moved.Count(), static_cast<int>(actors.size()));
  for (Actor* actor : actors) EXPECT_TRUE(moved.Contains(actor));
  // The source is usable again.
  EXPECT_TRUE(source.Insert(actors[3]));
  EXPECT_TRUE(source.Contains(actors[3]));
}

using OrderedPair = std::pair<Actor*, Actor*>;

// The ordered pairs: (a, b) and (b, a) are two; forgetting an actor drops
// the pairs with it on either side.
TEST(CollisionPairSet, AgreesWithASetModel) {
  for (const Population& population : kPopulations) {
    SCOPED_TRACE(population.what);
    // Few actors pair often; the largest populations are cut down so that
    // every pair can be looked up often.
    int count = std::min(population.actors, 40);
    std::vector<Actor*> actors = Actors(population, false);
    actors.resize(count);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, count - 1);
    CollisionPairSet set;
    std::set<OrderedPair> model;
    for (int step = 0; step < population.operations / 4; ++step) {
      Actor* a = actors[pick(random)];
      Actor* b = actors[pick(random)];
      stActorsInCollision pair{a, b};
      int kind = static_cast<int>(random() % 100);
      if (kind < 60) {
        set.Add(pair, 0);
        model.insert({a, b});
      } else if (kind < 94) {
        ASSERT_EQ(set.Remove(pair), model.erase({a, b}) == 1) << "remove at step " << step;
      } else if (kind < 99) {
        set.ForgetActor(a);
        for (auto it = model.begin(); it != model.end();)
          it = (it->first == a || it->second == a) ? model.erase(it) : std::next(it);
      } else {
        set.Clear();
        model.clear();
      }
      ASSERT_EQ(set.numItems, static_cast<int>(model.size())) << "step " << step;
      ASSERT_EQ(set.Find(pair), model.count({a, b}) == 1) << "step " << step;
      if (step % kFullCheckEvery != 0) continue;
      for (Actor* x : actors)
        for (Actor* y : actors)
          ASSERT_EQ(set.Find(stActorsInCollision{x, y}), model.count({x, y}) == 1) << "step " << step;
    }
  }
}

// The frame's pairs: one pair in either order; clearing empties it, also
// after the arrays were kept from the frame before.
TEST(UnorderedActorPairs, AgreesWithASetModel) {
  for (const Population& population : kPopulations) {
    SCOPED_TRACE(population.what);
    int count = std::min(population.actors, 40);
    std::vector<Actor*> actors = Actors(population, false);
    actors.resize(count);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> pick(0, count - 1);
    UnorderedActorPairs pairs;
    std::set<OrderedPair> model;  // each pair as (lower, higher)
    auto key = [](Actor* a, Actor* b) { return a < b ? OrderedPair{a, b} : OrderedPair{b, a}; };
    for (int step = 0; step < population.operations / 4; ++step) {
      Actor* a = actors[pick(random)];
      Actor* b = actors[pick(random)];
      if (random() % 200 == 0) {
        pairs.Clear();
        model.clear();
      } else {
        pairs.Add(stActorsInCollision2{a, b});
        model.insert(key(a, b));
      }
      ASSERT_EQ(pairs.numItems, static_cast<int>(model.size())) << "step " << step;
      if (step % kFullCheckEvery != 0) continue;
      for (Actor* x : actors)
        for (Actor* y : actors)
          ASSERT_EQ(pairs.Contains(stActorsInCollision2{x, y}), model.count(key(x, y)) == 1) << "step " << step;
    }
  }
}

}  // namespace
