// Games with an action table whose name or parent name is stored with a
// count running past the end of the game data: a table "ball" whose parent
// name's count is 65,535, and the fifth table of a chain of nine whose own
// name's is. Each such table is refused whole and said once on standard
// error, naming it, however many actors ask for it; the game plays on
// without its records (the tables used to be dropped without a word).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/PlayCatchingWarnings.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ActionChainGame.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ScreenGame.h"

namespace {

constexpr int kFrames = 3;

fixture::GameSpec BallWithACutParentName() {
  fixture::GameSpec spec = fixture::ScreenGameWith(
      {fixture::SolidCanvasActor("ball", fixture::kChainBoxX, 20, 30, 40, 0xFF0000)});
  spec.scripts.push_back({"moveBox", "x = " + std::to_string(fixture::kChainMovedX) + ";", {}});
  fixture::ActionTable ball;
  ball.name = "ball";
  ball.parentName = "wall";
  ball.records.push_back(fixture::ActionRecordBuilder(33, 0).ScriptName("moveBox").Data());
  ball.cut = fixture::ActionTable::CutName::kParentName;
  spec.actions.push_back(ball);
  return spec;
}

// The box's chain box, t1, ..., t8 to the root's record; t4's name cut.
// Actors of t2 and t4 ask for the chain's tables again.
fixture::GameSpec ChainOfNineWithACutName() {
  fixture::GameSpec spec = fixture::ActionChainSpec(9, fixture::ChainEnd::kRoot);
  for (fixture::ActionTable& table : spec.actions)
    if (table.name == "t4") table.cut = fixture::ActionTable::CutName::kName;
  spec.actors.push_back(fixture::SolidCanvasActor("t2", 200, 100, 10, 10, e2e::kGreen));
  spec.actors.push_back(fixture::SolidCanvasActor("t4", 220, 100, 10, 10, e2e::kGreen));
  return spec;
}

TEST(DamagedActionNamesGame, ATableWhoseNameRunsPastTheEndIsRefusedAndSaidOnce) {
  const struct {
    const char* what;
    fixture::GameSpec spec;
    const char* warning;
  } cases[] = {
      {"ball's parent name", BallWithACutParentName(),
       "warning ACTION: actions of \"ball\": its parent name runs past the end of the game data; the table refused"},
      {"the name of the fifth of nine", ChainOfNineWithACutName(),
       "warning ACTION: actions of \"t4\": its name runs past the end of the game data; the table refused"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = e2e::WriteGame(c.spec, "damaged-action-name-" + std::to_string(number++));
    e2e::CaughtRun caught = e2e::PlayCatchingWarnings(path, kFrames);
    ASSERT_TRUE(caught.run.opened) << caught.run.output;
    EXPECT_EQ(caught.run.framesRun, kFrames);
    EXPECT_EQ(e2e::Occurrences(caught.said, c.warning), 1u) << caught.said;
    EXPECT_EQ(e2e::Occurrences(caught.said, "runs past the end"), 1u) << caught.said;
    // Nothing reaches a Draw Actor record: the red actor stays where it was put.
    harness::RunResult run = e2e::PlayGame(path, kFrames, {kFrames});
    e2e::Area red = e2e::AreaOf(run.screens[kFrames], e2e::kRed);
    EXPECT_EQ(red.xmin, fixture::kChainBoxX);
    EXPECT_EQ(red.pixels, 30 * 40);
  }
}

}  // namespace
