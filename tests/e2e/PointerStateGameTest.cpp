// The pointer a played game reads every frame (not only the events it gets):
// after a scripted pointer motion the scripts' xmouse and ymouse, Follow
// Mouse and Move To "Mouse Position" all see the pointer where the motion
// put it, as with a real pointer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

// The pointer moves here once this many frames have run.
constexpr int kMotionFrame = 5;
constexpr int kPointerX = 100, kPointerY = 50;

// A probe whose every-frame script appends "frame xmouse ymouse" to the file
// on every tenth frame from frame 10 on. The motion comes before frame 6,
// and nothing moves the pointer after it: every line says 100 50.
TEST(PointerStateGame, ScriptsReadThePointerWhereTheMotionPutIt) {
  const std::string file = "pointer-probe.txt";
  const std::string path = ::testing::TempDir() + file;
  std::remove(path.c_str());
  std::string game = e2e::WriteGame(
      e2e::BoxRunningEveryFrame("if (frame >= 10 && frame % 10 == 0) { FILE *f = fopen(\"" + file +
                                "\", \"a\"); fprintf(f, \"%d %d %d\\n\", frame, xmouse, ymouse); fclose(f); }"),
      "pointer-probe");
  harness::RunResult run =
      e2e::PlayGame(game, 95, {}, {harness::MotionAt(kMotionFrame, kPointerX, kPointerY)});
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 95);

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A frame counter that starts at 0 or 1 reaches 94 or 95: frames 10 to 90.
  ASSERT_EQ(lines.size(), 9u);
  for (size_t i = 0; i < lines.size(); ++i) {
    int expectedFrame = int(i + 1) * 10;
    EXPECT_EQ(lines[i], std::to_string(expectedFrame) + " " + std::to_string(kPointerX) + " " +
                            std::to_string(kPointerY));
  }
  std::remove(path.c_str());
}

// "box" (green, 10 x 10) at (30, 70) with the view at the origin, so that
// a point of the Axis is the same point of the screen; its Create Actor
// event runs the action.
fixture::GameSpec PointerGame(const fixture::Bytes& action) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 30, 70, 10, 10, e2e::kGreen)});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(action);
  spec.actions.push_back(table);
  return spec;
}

fixture::Bytes FollowMouse(uint16_t axis) {
  return fixture::ActionRecordBuilder(kActionFollowMouse, kEventCreateActor)
      .Target("Event Actor")
      .LE16At(104, axis)
      .Data();
}

// Key 'm' after the motion: Move To "Mouse Position" (0, 0), fast enough
// to arrive within a frame (the point is the pointer of the frame the key
// comes in).
constexpr int kMoveKey = 'm';
fixture::Bytes MoveToPointer() {
  return fixture::ActionRecordBuilder(kActionMoveTo, kEventKeyDown)
      .Key(kMoveKey)
      .Target("Event Actor")
      .DoubleAt(72, 0)
      .DoubleAt(80, 0)
      .DoubleAt(88, 1000)
      .TextAt(96, "Mouse Position", 32)
      .Data();
}

// Follow Mouse puts the box's origin (its top-left corner) on the pointer
// along the axes it follows; the other axis keeps the record's place. Move
// To takes it to the pointer too.
TEST(PointerStateGame, FollowMouseAndMoveToFollowThePointer) {
  constexpr uint16_t kBothAxes = 0, kXAxis = 1, kYAxis = 2;
  const struct {
    const char* what;
    fixture::Bytes action;
    int x, y;  // where the box stands after the motion
  } cases[] = {
      {"Follow Mouse, both axes", FollowMouse(kBothAxes), kPointerX, kPointerY},
      {"Follow Mouse, x only", FollowMouse(kXAxis), kPointerX, 70},
      {"Follow Mouse, y only", FollowMouse(kYAxis), 30, kPointerY},
      {"Move To \"Mouse Position\"", MoveToPointer(), kPointerX, kPointerY},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string game = e2e::WriteGame(PointerGame(c.action), "pointer-follow-" + std::to_string(number++));
    const int kFrames = kMotionFrame + 5;
    harness::RunResult run = e2e::PlayGame(game, kFrames, {kFrames},
                                           {harness::MotionAt(kMotionFrame, kPointerX, kPointerY),
                                            harness::KeyAt(kMotionFrame + 1, true, kMoveKey),
                                            harness::KeyAt(kMotionFrame + 1, false, kMoveKey)});
    ASSERT_TRUE(run.opened) << run.output;
    ASSERT_EQ(run.framesRun, kFrames);
    e2e::Area box = AreaOf(run.screens[kFrames], e2e::kGreen);
    EXPECT_EQ(box.xmin, c.x);
    EXPECT_EQ(box.ymin, c.y);
    EXPECT_EQ(box.pixels, 10 * 10);
  }
}

}  // namespace
