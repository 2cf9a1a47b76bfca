// A wall built from a tile layer stops what walks into it, as a wall of the
// floor's own image does: two games written by the fixture writer, played
// headless. Where the mover stands follows from its path (one pixel per
// frame), where the tile stands from the layer record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::Area;
using e2e::AreaOf;
using e2e::kGreen;
using e2e::kRed;

constexpr int kSize = 16;

uint32_t GreenPixel(int, int) { return 0xFF000000u | kGreen; }

// The wall's square: x and y 100..115 on screen (the view at the origin).
constexpr int kWallX = 100, kWallY = 100;
// The mover starts at x 60 on the wall's rows and walks right one pixel per
// frame: loaded in frame 2, it stands at 60 + (f - 2) after frame f, so its
// right edge (x + 15) first reaches the wall at x = 85, in frame 27.
constexpr int kMoverStart = 60;
constexpr int kContactFrame = kWallX - (kSize - 1) - kMoverStart + 2;
int MoverXAfter(int frame) { return kMoverStart + frame - 2; }

struct MoverCounts {
  std::vector<int> movers;  // by frame - 1
};

void RecordMovers(int, void* context) {
  GlSList<Actor*>* list = ActorsByName().Find("mover");
  static_cast<MoverCounts*>(context)->movers.push_back(list ? list->Count() : 0);
}

class TileCollisionGameTest : public ::testing::Test {
 protected:
  // "floor" (animations "none", a 16 x 16 frame without pixels, and
  // "grass", 16 x 16 green) destroys the "mover" (16 x 16 red, sliding right
  // along "right") on a Collision with it. tiled: the floor stands at
  // (60, 100) showing "none" and carries one "grass" tile at (40, 0), on the
  // wall's square; otherwise it stands on the wall's square showing "grass".
  static std::string WriteGame(bool tiled) {
    fixture::GameFileWriter game;
    game.Vault().AddSprite(fixture::FloorSprite(kSize, GreenPixel));

    fixture::ActorRecordSpec floor;
    floor.name = "floor";
    floor.animations = {fixture::KeyEntry("none"), fixture::KeyEntry("grass")};
    floor.originY = kWallY;
    if (tiled) {
      floor.currentAnimation = "none";
      floor.originX = kWallX - 40;
      floor.hasTile = true;
      floor.tile.animationName = "grass";
      floor.tile.animationNames = {"grass"};
      floor.tile.tiles = {fixture::TileSpec{1, 0, 0, 40, 0}};
    } else {
      floor.currentAnimation = "grass";
      floor.originX = kWallX;
    }
    fixture::ActorRecordSpec mover = fixture::SolidCanvasActor("mover", kMoverStart, kWallY, kSize, kSize, kRed);
    mover.xPath = "right";
    fixture::GameSpec spec = fixture::ScreenGameWith({floor, mover});
    fixture::DefineAnimations(spec, {"none", "grass"});
    fixture::PathSpec right;
    right.name = "right";
    right.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{200, 0, 0, 0, 0, 1, 200}};
    spec.paths.push_back(right);
    fixture::ActionTable table;
    table.name = "floor";
    table.records.push_back(fixture::ActionRecordBuilder(kActionDestroyActor, kEventCollision)
                                .Collision("mover", 0, false)
                                .TextAt(72, "Collide Actor", 32)
                                .Data());
    spec.actions.push_back(table);
    game.Game(spec);
    return e2e::WriteGame(game, tiled ? "tile-wall" : "image-wall");
  }

  static harness::RunResult Play(const std::string& path, int frames, MoverCounts* counts) {
    return e2e::PlayGame(path, frames, {kContactFrame - 1, kContactFrame, kContactFrame + 10, 60},
                         {}, RecordMovers, counts);
  }

  static void ExpectWallShown(const harness::Screen& screen) {
    Area wall = AreaOf(screen, kGreen);
    EXPECT_EQ(wall.xmin, kWallX);
    EXPECT_EQ(wall.ymin, kWallY);
    EXPECT_EQ(wall.xmax, kWallX + kSize - 1);
    EXPECT_EQ(wall.ymax, kWallY + kSize - 1);
  }

  static void ExpectMoverWhole(const harness::Screen& screen, int frame) {
    Area mover = AreaOf(screen, kRed);
    EXPECT_EQ(mover.xmin, MoverXAfter(frame)) << "frame " << frame;
    EXPECT_EQ(mover.ymin, kWallY) << "frame " << frame;
    EXPECT_EQ(mover.pixels, kSize * kSize) << "frame " << frame;
  }

  // The wall shown and the mover whole the frame before contact; the mover
  // hidden by the collision step of the contact frame, before the drawing,
  // and out of play ten frames on.
  static void ExpectDestroyedOnContact(harness::RunResult& run, const MoverCounts& counts) {
    ExpectWallShown(run.screens[kContactFrame - 1]);
    ExpectMoverWhole(run.screens[kContactFrame - 1], kContactFrame - 1);
    EXPECT_EQ(AreaOf(run.screens[kContactFrame], kRed).pixels, 0);
    EXPECT_EQ(AreaOf(run.screens[kContactFrame + 10], kRed).pixels, 0);
    EXPECT_EQ(counts.movers[kContactFrame - 1 - 1], 1);
    EXPECT_EQ(counts.movers[kContactFrame + 10 - 1], 0);
  }
};

TEST_F(TileCollisionGameTest, AMoverWalkingIntoAWallOfTheFloorsImageIsDestroyed) {
  MoverCounts counts;
  harness::RunResult run = Play(WriteGame(false), 40, &counts);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 40);
  ExpectDestroyedOnContact(run, counts);
}

TEST_F(TileCollisionGameTest, AMoverWalkingIntoAWallOfTilesIsDestroyedAlike) {
  MoverCounts counts;
  harness::RunResult run = Play(WriteGame(true), 60, &counts);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 60);
  ExpectDestroyedOnContact(run, counts);
  EXPECT_EQ(AreaOf(run.screens[60], kRed).pixels, 0);
  EXPECT_TRUE(run.redrawMismatches.empty());
}

}  // namespace
