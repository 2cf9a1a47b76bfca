// The made-order set against a brute-force model: after any run of adds,
// removals, deletions and addresses the heap gives again to newer objects,
// the walk lists exactly the members, sorted by the numbers they were made
// with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "actors/MadeOrderSet.h"

namespace {

// A made thing: a slot of a fixed pool stands for an address, and its
// number is the one it was last made with (a slot made again is an address
// reused by a newer object).
struct Thing {
  uint32_t number = 0;
  uint32_t GetInstanceNumber() const { return number; }
};

// The model: (number when added, slot) of every member, sorted on demand.
typedef std::vector<std::pair<uint32_t, Thing*> > Model;

std::vector<Thing*> ModelWalk(Model model) {
  std::sort(model.begin(), model.end());
  std::vector<Thing*> walk;
  for (const auto& member : model) walk.push_back(member.second);
  return walk;
}

void ModelRemove(Model* model, Thing* thing) {
  model->erase(std::remove_if(model->begin(), model->end(),
                              [thing](const std::pair<uint32_t, Thing*>& m) { return m.second == thing; }),
               model->end());
}

TEST(MadeOrderSet, WalksInMadeOrderThroughAnyInterleaving) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<Thing> pool(24);
    uint32_t made = 0;
    // Every slot starts made, in a shuffled order of numbers.
    for (Thing& thing : pool) thing.number = ++made;
    std::shuffle(pool.begin(), pool.end(), random);
    MadeOrderSet<Thing> set;
    Model model;
    for (int step = 0; step < 4000; ++step) {
      Thing* thing = &pool[random() % pool.size()];
      switch (random() % 4) {
        case 0:  // added (again: no change)
        case 1: {
          bool fresh = !set.Contains(thing) || *set.NumberOf(thing) != thing->number;
          EXPECT_EQ(set.Add(thing), fresh);
          ModelRemove(&model, thing);
          model.push_back(std::make_pair(thing->number, thing));
          break;
        }
        case 2: {  // removed by its address
          bool held = set.Contains(thing);
          EXPECT_EQ(set.Remove(thing), held);
          ModelRemove(&model, thing);
          break;
        }
        case 3:  // deleted, and the address made again for a newer object;
                 // the set keeps the old member until told
          thing->number = ++made;
          break;
      }
      std::vector<Thing*> expected = ModelWalk(model);
      ASSERT_EQ(set.InOrder(), expected) << "step " << step;
      ASSERT_EQ(set.Count(), int(expected.size()));
      ASSERT_EQ(set.First(), expected.empty() ? nullptr : expected.front());
      uint32_t last = 0;
      for (const auto& member : set) {
        ASSERT_GT(member.first, last);
        last = member.first;
      }
    }
    set.Clear();
    EXPECT_TRUE(set.Empty());
    EXPECT_TRUE(set.InOrder().empty());
  }
}

}  // namespace
