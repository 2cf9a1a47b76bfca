// The active-actors table under many joins and leaves: the markers add and
// remove actors, deleted actors leave it, in any order; every name's list
// must match a plain model (a vector in activation order) after each batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "game/ActorMessage.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

class ActiveActorTableTest : public ActorTestFixture {
 protected:
  static std::vector<Actor*> ListOf(const char* name) {
    std::vector<Actor*> items;
    GlSList<Actor*>* list = ActiveActorsByName().Find(name);
    if (!list) return items;
    GlSListIterator<Actor*> it(*list);
    for (it.Begin(); !it.Done(); it.Next()) items.push_back(it.Current());
    return items;
  }
};

TEST_F(ActiveActorTableTest, JoinsAndLeavesInAnyOrderKeepActivationOrder) {
  std::mt19937 random(23);
  std::vector<Actor*> live;
  std::vector<Actor*> model;  // the table's list for "walker", in order
  for (int i = 0; i < 40; ++i) {
    Actor* actor = Running("walker");  // activation posts the add marker
    live.push_back(actor);
    model.push_back(actor);
  }
  controller->DeliverActorMessages();
  ASSERT_EQ(ListOf("walker"), model);
  for (int batch = 0; batch < 60; ++batch) {
    // Markers apply in the order posted, so the model takes each change as
    // it is posted.
    for (int step = 0; step < 5 && !live.empty(); ++step) {
      Actor* actor = live[random() % live.size()];
      auto inModel = std::find(model.begin(), model.end(), actor);
      switch (random() % 4) {
        case 0:  // added again: joins at the end unless there already
          controller->PostAddActiveActor(actor);
          if (inModel == model.end()) model.push_back(actor);
          break;
        case 1:
        case 2:
          controller->PostRemoveActiveActor(actor);
          if (inModel != model.end()) model.erase(inModel);
          break;
        default:  // deleted: leaves at once, its queued markers do nothing
          delete actor;
          live.erase(std::find(live.begin(), live.end(), actor));
          if (inModel != model.end()) model.erase(inModel);
          break;
      }
    }
    controller->DeliverActorMessages();
    ASSERT_EQ(ListOf("walker"), model) << "after batch " << batch;
  }
  for (Actor* actor : live) controller->PostRemoveActiveActor(actor);
  controller->DeliverActorMessages();
  EXPECT_EQ(ActiveActorsByName().Find("walker"), nullptr) << "an empty list leaves the table";
}

}  // namespace
