// Clone indexes in a played game: an actor record may store any clone
// index, the largest included, and the actors Create Actor makes of it
// still get clone names of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// The clone names of the "box" actors in play after each frame, sorted.
struct CloneNames {
  std::vector<std::vector<std::string>> byFrame;  // by frame - 1
};

void RecordBoxes(int, void* context) {
  std::vector<std::string> names;
  GlSListIterator<Actor*> it(ActorsByName().Find("box"));
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Current()->IsRunning()) names.push_back(it.Current()->GetCloneNameText());
  std::sort(names.begin(), names.end());
  static_cast<CloneNames*>(context)->byFrame.push_back(names);
}

// "box"'s record stores clone index 2147483647, the largest there is, and
// raises the name's counter to it. Key 'c' (pressed and released after
// frames 3 and 6) runs Create Actor of "box" in every box in play: no index
// lies above the counter, so each new box takes the lowest index no box
// holds: 0 at the first press (one box in play), 1 and 2 at the second (two
// boxes).
TEST(CloneIndexGame, ActorsMadeOfARecordWithTheLargestCloneIndexGetNamesOfTheirOwn) {
  const int32_t kLargest = 2147483647;
  fixture::GameSpec spec = fixture::ScreenGameWith(
      {fixture::SolidCanvasActor("box", 20, 20, 10, 10, e2e::kGreen, kLargest)});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventKeyDown)
                              .Key('c')
                              .CreateActorParams("box", "", "", "", 100, 50, true)
                              .Data());
  spec.actions.push_back(table);
  CloneNames seen;
  harness::RunResult run =
      e2e::PlayGame(e2e::WriteGame(spec, "largest-clone-index"), 8, {},
                    {harness::KeyAt(3, true, 'c'), harness::KeyAt(3, false, 'c'),
                     harness::KeyAt(6, true, 'c'), harness::KeyAt(6, false, 'c')},
                    RecordBoxes, &seen);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 8);
  ASSERT_EQ(seen.byFrame.size(), 8u);
  const std::string stored = "box." + std::to_string(kLargest);
  using Names = std::vector<std::string>;
  EXPECT_EQ(seen.byFrame[3 - 1], Names({stored}));
  EXPECT_EQ(seen.byFrame[4 - 1], Names({"box.0", stored}));
  EXPECT_EQ(seen.byFrame[6 - 1], Names({"box.0", stored}));
  EXPECT_EQ(seen.byFrame[7 - 1], Names({"box.0", "box.1", "box.2", stored}));
  EXPECT_EQ(seen.byFrame[8 - 1], Names({"box.0", "box.1", "box.2", stored}));
}

}  // namespace
