// Path direction bytes in a played game: 4 steps the path position forward
// one frame each frame, 5 backward, and any other byte holds it where it
// is: such an actor stays at its path's point and never finishes its path.
// Expected positions are worked from the path's keys and the frame count;
// Path Finish events are counted by the movers' own scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

constexpr int kFrames = 45;
// The region loads the movers in frame 2; every later frame takes one step.
constexpr int kLoadFrame = 2;
// The path: key (0, 0) at frame 0, key (40, 80) at frame 20, linear; its
// frame count is its last key's frame, so positions run 0 .. 19 and the
// point at position p is (2 p, 4 p).
constexpr int kPathFrames = 20;
constexpr int kPathDx = 40, kPathDy = 80;

// One mover per way of holding the path: the x path only, the y path only,
// both. Each counts its Path Finish events in textNumber (it shows no text;
// the block starts it a hair above 0, so the count is read rounded).
struct Mover {
  const char* name;
  int x, y;
  uint32_t colour;
  bool onX, onY;
};
const Mover kMovers[] = {
    {"xmover", 40, 40, e2e::kGreen, true, false},
    {"ymover", 120, 40, e2e::kRed, false, true},
    {"both", 200, 40, e2e::kBlue, true, true},
};
constexpr size_t kMoverCount = sizeof(kMovers) / sizeof(kMovers[0]);

// The path position and the Path Finish count after steps steps in a
// direction, worked from the rule: 4 adds 1, 5 subtracts 1, wrapping from
// the frame count to 0 and from below 0 to the last frame, each wrap one
// finish; every other byte leaves the position at 0 and never finishes.
struct Expected {
  int position;
  int finishes;
};
Expected AfterSteps(uint8_t direction, int steps) {
  if (direction == 4) return {steps % kPathFrames, steps / kPathFrames};
  if (direction == 5) {
    if (steps == 0) return {0, 0};
    return {(kPathFrames - steps % kPathFrames) % kPathFrames, 1 + (steps - 1) / kPathFrames};
  }
  return {0, 0};
}

// What each mover held after every frame.
struct Held {
  double xpos = -1, ypos = -1;
  long finishes = -1;
};
struct Record {
  std::vector<std::vector<Held>> byFrame;  // by frame - 1, then mover
};

void RecordMovers(int, void* context) {
  std::vector<Held> frame;
  for (const Mover& mover : kMovers) {
    Held held;
    GlSListIterator<Actor*> it(ActorsByName().Find(mover.name));
    for (it.Begin(); !it.Done(); it.Next()) {
      Actor* actor = it.Current();
      if (!actor->IsRunning()) continue;
      held = {actor->Vars()->pathxpos, actor->Vars()->pathypos,
              std::lround(actor->Vars()->textNumber)};
    }
    frame.push_back(held);
  }
  static_cast<Record*>(context)->byFrame.push_back(frame);
}

fixture::GameSpec DirectionGame(uint8_t direction) {
  std::vector<fixture::PathMoverSpec> movers;
  for (const Mover& m : kMovers) {
    fixture::PathMoverSpec mover;
    mover.name = m.name;
    mover.x = m.x;
    mover.y = m.y;
    mover.colour = m.colour;
    mover.xPath = m.onX ? "run" : "";
    mover.yPath = m.onY ? "run" : "";
    mover.xPathDirection = direction;
    mover.yPathDirection = direction;
    movers.push_back(mover);
  }
  fixture::GameSpec spec = fixture::PathMoversGame(
      {fixture::StraightPath("run", kPathDx, kPathDy, kPathFrames)}, movers);
  spec.scripts.push_back({"countFinish", "textNumber = textNumber + 1;", {}});
  for (const Mover& m : kMovers) {
    fixture::ActionTable table;
    table.name = m.name;
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventPathFinish)
                                .ScriptName("countFinish")
                                .Data());
    spec.actions.push_back(table);
  }
  return spec;
}

TEST(PathDirectionsGame, ForwardAndBackwardStepAndEveryOtherDirectionHoldsThePathPosition) {
  // Frames to look at: the load, the first steps, both sides of every wrap.
  const std::vector<int> capture = {kLoadFrame, 3, 4, 12, 21, 22, 23, 41, 42, 43, kFrames};
  const uint8_t directions[] = {4, 5, 6, 0, 200};
  for (uint8_t direction : directions) {
    SCOPED_TRACE("direction " + std::to_string(direction));
    Record record;
    std::string game =
        e2e::WriteGame(DirectionGame(direction), "path-direction-" + std::to_string(direction));
    harness::RunResult run = e2e::PlayGame(game, kFrames, capture, {}, RecordMovers, &record);
    ASSERT_TRUE(run.opened) << run.output;
    ASSERT_EQ(run.framesRun, kFrames);
    ASSERT_EQ(record.byFrame.size(), size_t(kFrames));

    for (int frame = kLoadFrame; frame <= kFrames; ++frame) {
      Expected want = AfterSteps(direction, frame - kLoadFrame);
      for (size_t i = 0; i < kMoverCount; ++i) {
        const Mover& mover = kMovers[i];
        const Held& held = record.byFrame[size_t(frame - 1)][i];
        if (mover.onX) {
          EXPECT_EQ(held.xpos, want.position) << mover.name << ", frame " << frame;
        }
        if (mover.onY) {
          EXPECT_EQ(held.ypos, want.position) << mover.name << ", frame " << frame;
        }
        EXPECT_EQ(held.finishes, want.finishes) << mover.name << ", frame " << frame;
      }
    }

    for (int frame : capture) {
      Expected want = AfterSteps(direction, frame - kLoadFrame);
      int dx = kPathDx * want.position / kPathFrames, dy = kPathDy * want.position / kPathFrames;
      for (const Mover& mover : kMovers) {
        e2e::Area at = AreaOf(run.screens[frame], mover.colour);
        EXPECT_EQ(at.xmin, mover.x + (mover.onX ? dx : 0)) << mover.name << ", frame " << frame;
        EXPECT_EQ(at.ymin, mover.y + (mover.onY ? dy : 0)) << mover.name << ", frame " << frame;
        EXPECT_EQ(at.pixels, 10 * 10) << mover.name << ", frame " << frame;
      }
    }
  }
}

}  // namespace
