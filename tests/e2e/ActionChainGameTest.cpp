// Games whose action tables inherit along a chain of parent names: to a
// root whose Draw Actor record moves the box, or back to the box's own
// record through another name the action index files it under (the box its
// own parent, or the last of two or three tables naming the first). A chain
// is followed to its end; a cycle is cut where it closes, said once, and
// the game plays on. The cycles used to overflow the stack.
#include <gtest/gtest.h>

#include <string>

#include "platform/tvkLog.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ActionChainGame.h"
#include "tests/fixture/ScreenGame.h"

namespace {

constexpr int kFrames = 3;
const char* const kCycleWarning = "would make a cycle; inheritance dropped";

size_t Occurrences(const tvkLogCapture& log, const std::string& part) {
  size_t count = 0;
  for (const tvkLogEntry& entry : log.Entries()) count += entry.text.find(part) != std::string::npos;
  return count;
}

TEST(ActionChainGame, AChainIsFollowedToItsRootAndACycleThroughAnotherNameIsCutOnce) {
  const struct {
    const char* what;
    int length;
    fixture::ChainEnd end;
    int boxX;             // after the first Draw Actor
    const char* warning;  // the one cycle warning; null: none
  } cases[] = {
      {"three tables to the root", 3, fixture::ChainEnd::kRoot, fixture::kChainMovedX, nullptr},
      {"the box its own parent through c0", 1, fixture::ChainEnd::kBackToTheFirst, fixture::kChainBoxX,
       "actions of \"box\": inheriting from \"c0\" would make a cycle; inheritance dropped"},
      {"two tables back to the box through c0", 2, fixture::ChainEnd::kBackToTheFirst, fixture::kChainBoxX,
       "actions of \"t1\": inheriting from \"c0\" would make a cycle; inheritance dropped"},
      {"three tables back to the box through c0", 3, fixture::ChainEnd::kBackToTheFirst, fixture::kChainBoxX,
       "actions of \"t2\": inheriting from \"c0\" would make a cycle; inheritance dropped"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::GameSpec spec = fixture::ActionChainSpec(c.length, c.end);
    // An actor of the other name reads the box's record again (it is
    // green, out of the box's way).
    if (c.end == fixture::ChainEnd::kBackToTheFirst)
      spec.actors.push_back(fixture::SolidCanvasActor("c0", 200, 100, 10, 10, e2e::kGreen));
    std::string path = e2e::WriteGame(spec, "action-chain-" + std::to_string(number++));
    tvkLogCapture log;
    harness::RunResult run = e2e::PlayGame(path, kFrames, {kFrames});
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));
    EXPECT_EQ(Occurrences(log, kCycleWarning), c.warning ? 1u : 0u);
    if (c.warning) EXPECT_EQ(Occurrences(log, c.warning), 1u);
    e2e::Area box = e2e::AreaOf(run.screens[kFrames], e2e::kRed);
    EXPECT_EQ(box.xmin, c.boxX);
    EXPECT_EQ(box.ymin, 20);
    EXPECT_EQ(box.pixels, 30 * 40);
  }
}

}  // namespace
