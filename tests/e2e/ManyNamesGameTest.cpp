// Games that declare thousands of names of one kind to their scripts, played
// headless: each loads, its box's Draw Actor script reads the last name the
// game declared (and the first), and the box lands where the game's
// definition puts it; then play ends. The box's place comes from the
// fixture's definition of each game, not from the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/stActorVars.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/fixture/ManyNamesGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kNames = 3000;
constexpr int kFrames = 4;

// The box's x after every frame (NaN-free: -1e9 while there is no box).
struct BoxTrace {
  std::vector<double> x;
};

void RecordBox(int, void* context) {
  BoxTrace* trace = static_cast<BoxTrace*>(context);
  Actor* box = TheGameControl()->FindActor(tvkString("box"), kLookAtRunning);
  trace->x.push_back(box && box->Vars() ? box->Vars()->x : -1e9);
}

TEST(ManyNamesGame, EveryKindOfManyNamesLoadsAndTheBoxReadsTheLastOfThem) {
  for (fixture::NameKind kind : fixture::kAllNameKinds) {
    SCOPED_TRACE(fixture::NameKindLabel(kind));
    tvkLogCapture log;
    fixture::GameFileWriter game = fixture::ManyNamesGame(kind, kNames);
    std::string file = e2e::WriteGame(game, std::string("names_") + fixture::NameKindLabel(kind));
    BoxTrace trace;
    harness::RunResult run = e2e::PlayGame(file, kFrames, {}, {}, RecordBox, &trace);
    ASSERT_TRUE(run.opened) << run.output;
    ASSERT_EQ(run.framesRun, kFrames);
    EXPECT_FALSE(log.Contains("SCRIPT", "does not compile"));
    // The first frame on which the box moved shows its first Draw Actor.
    double first = fixture::kManyNamesBoxX;
    for (double x : trace.x)
      if (x != fixture::kManyNamesBoxX && x != -1e9) {
        first = x;
        break;
      }
    EXPECT_EQ(first, fixture::ManyNamesExpectedBoxX(kind, kNames));
  }
}

}  // namespace
