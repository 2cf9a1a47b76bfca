// Games played one after another in one process whose actors share a name:
// "ball", a sprite in one game and a canvas in another, shown at start or
// only when made. Every frame a box asks the ball there is to go and makes
// one, so each frame looks up the template of the name. Every game must
// find its own ball, never one a game before it loaded, and play all its
// frames.
//
// In a game of its own the template of a name is the loaded ball itself,
// which goes into play when made. A frame that asks a ball to go (it goes
// when the frame ends) finds that ball as the template, asked to go, and
// makes none; the frame after, none is left and one is made. So of two
// frames in a row exactly one shows the ball at the place made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;
using e2e::kBlue;
using e2e::kGreen;
using e2e::kRed;

constexpr int kFrames = 20;
constexpr int kBallX = 200, kBallY = 100;

uint32_t OpaqueBlue(int, int) { return 0xFF000000u | kBlue; }

// Each frame: the ball made last frame goes, a new one comes at
// (kBallX, kBallY) showing animation "a".
std::string NewBallEveryFrame() {
  return "DestroyActor(\"ball\"); CreateActor(\"ball\", \"a\", \"(none)\", \"(none)\", " +
         std::to_string(kBallX) + ", " + std::to_string(kBallY) + ", 1);";
}

// The red box (10, 20, 30 x 40) running the script every frame, and the
// ball.
fixture::GameSpec BoxAndBall(const fixture::ActorRecordSpec& ball) {
  return e2e::BoxRunningEveryFrame(NewBallEveryFrame(), {ball});
}

struct Game {
  const char* what;
  bool sprite;        // a sprite of one blue 10 x 10 frame, else a green 10 x 10 canvas
  bool createAtStart;
};

fixture::GameFileWriter Write(const Game& game) {
  if (!game.sprite) {
    fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", kBallX, kBallY, 10, 10, kGreen);
    ball.createAtStart = game.createAtStart ? 1 : 0;
    return fixture::MinimalGameOf(BoxAndBall(ball));
  }
  fixture::ActorRecordSpec ball;
  ball.name = "ball";
  ball.animations = {fixture::KeyEntry("a")};
  ball.currentAnimation = "a";
  ball.originX = kBallX;
  ball.originY = kBallY;
  ball.createAtStart = game.createAtStart ? 1 : 0;
  fixture::GameSpec spec = BoxAndBall(ball);
  fixture::DefineAnimations(spec, {"a"});
  fixture::GameFileWriter file = fixture::MinimalGameOf(spec);
  fixture::SpriteSpec sprite;
  sprite.name = "ball";
  sprite.id = 1;
  fixture::ActionSpec animation;
  animation.name = "a";
  animation.id = 1;
  animation.frames = {fixture::SolidFrame(10, 10, OpaqueBlue)};
  sprite.actions.push_back(animation);
  file.Vault().AddSprite(sprite);
  return file;
}

// Orders of games, each played in one process after the ones before.
const std::vector<Game> kSequences[] = {
    {{"sprite, made only", true, false}, {"canvas, made only", false, false}, {"sprite, at start", true, true}},
    {{"canvas, made only", false, false}, {"sprite, made only", true, false}, {"sprite, at start", true, true}},
    {{"sprite, made only", true, false}, {"sprite, made only", true, false}, {"canvas, at start", false, true}},
};

TEST(SameNameAcrossGames, EachGameMakesItsOwnBallFromTheTemplateItLoaded) {
  int number = 0;
  for (const std::vector<Game>& sequence : kSequences) {
    for (const Game& game : sequence) {
      SCOPED_TRACE(std::string("game ") + std::to_string(number) + ": " + game.what);
      fixture::GameFileWriter file = Write(game);
      std::string path = e2e::WriteGame(file, "same-name-" + std::to_string(number++));
      harness::RunResult run = e2e::PlayGame(path, kFrames, {kFrames - 1, kFrames});
      ASSERT_TRUE(run.opened) << run.output;
      EXPECT_EQ(run.framesRun, kFrames);
      EXPECT_EQ(run.exitCode, 0);
      const uint32_t own = game.sprite ? kBlue : kGreen, other = game.sprite ? kGreen : kBlue;
      int shown = 0;
      for (int frame : {kFrames - 1, kFrames}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const harness::Screen& screen = run.screens[frame];
        e2e::Area ball = AreaOf(screen, own);
        if (!ball.Empty()) {
          ++shown;
          EXPECT_EQ(ball.pixels, 10 * 10);
          EXPECT_EQ(ball.xmin, kBallX);
          EXPECT_EQ(ball.ymin, kBallY);
          EXPECT_EQ(ball.xmax, kBallX + 9);
          EXPECT_EQ(ball.ymax, kBallY + 9);
        }
        EXPECT_EQ(AreaOf(screen, other).pixels, 0);
        EXPECT_EQ(AreaOf(screen, kRed).pixels, 30 * 40);
      }
      EXPECT_EQ(shown, 1);
    }
  }
}

}  // namespace
