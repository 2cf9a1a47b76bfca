// A game whose box makes a ball and destroys it again on every frame, from
// its script (so the script is handed each ball): played for thousands of
// frames, its script memory stays flat. The blocks kept for the pointers
// the script was given stop growing once they fill their bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actors/stActorVars.h"
#include "interpreter/script_memory.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// Blocks of 496 bytes (a multiple of 16: no rounding) kept within 1 MiB:
// one ball a frame fills the bound after this many frames.
constexpr int kFramesToFillTheBound = (1 << 20) / 496 + 1;
constexpr int kFirstReading = kFramesToFillTheBound + 100;
constexpr int kFrames = kFirstReading + 1500;

struct Readings {
  uint64_t inUseFirst = 0;
  uint64_t inUseLast = 0;
  int retiredFirst = 0;
  int retiredLast = 0;
};

void Read(int frame, void* context) {
  Readings* readings = static_cast<Readings*>(context);
  if (frame == kFirstReading) {
    readings->inUseFirst = script_memory().bytes_in_use();
    readings->retiredFirst = stActorVars::RetiredBlockCount();
  } else if (frame == kFrames) {
    readings->inUseLast = script_memory().bytes_in_use();
    readings->retiredLast = stActorVars::RetiredBlockCount();
  }
}

TEST(ActorsComeAndGoGame, ScriptMemoryStaysFlatWhileTheScriptMakesAndDestroysActors) {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, e2e::kGreen);
  std::string path = e2e::WriteGame(
      e2e::BoxRunningEveryFrame(
          "CreateActor(\"ball\", \"\", \"(none)\", \"(none)\", 200, 100, 1); DestroyActor(\"ball\");", {ball}),
      "actors-come-and-go");
  Readings readings;
  harness::RunResult run = e2e::PlayGame(path, kFrames, {}, {}, Read, &readings);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, kFrames);
  // A ball was made, handed to the script and destroyed on every frame, so
  // the bound is full; and it holds.
  EXPECT_EQ(readings.retiredFirst, (1 << 20) / 496);
  EXPECT_EQ(readings.retiredLast, (1 << 20) / 496);
  // 1,500 frames more: without the bound 1,500 blocks of 496 bytes more.
  EXPECT_LE(readings.inUseLast, readings.inUseFirst + 4096)
      << "at frame " << kFirstReading << ": " << readings.inUseFirst << " bytes, at frame " << kFrames << ": "
      << readings.inUseLast;
}

}  // namespace
