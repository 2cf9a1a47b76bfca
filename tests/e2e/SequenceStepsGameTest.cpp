// Actors whose current animation is a frame sequence, played headless: the
// frame drawn after every game frame is the one the sequence's list, rate
// and direction name. Each animation frame has a colour of its own, so the
// frame shown is read off the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/SequenceClonesGame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

// The region loads the actors in frame 2, showing the sequence's first
// entry; every later frame is one call of the sequence's pacing.
constexpr int kLoadFrame = 2;

constexpr uint32_t kYellow = 0xF8FC00;
// The colours of the frames 0 to 3 of the animation "colours".
constexpr uint32_t kFrameColours[] = {e2e::kRed, e2e::kGreen, e2e::kBlue, kYellow};
constexpr int kFrameSide = 8;
constexpr int kActorX = 100, kActorY = 100;

template <uint32_t kColour>
uint32_t Opaque(int, int) {
  return 0xFF000000u | kColour;
}

// The sprite "flick": its animation "colours" has four solid 8 x 8 frames,
// red, green, blue and yellow, drawn from the actor's position.
fixture::SpriteSpec FlickSprite() {
  fixture::ActionSpec colours;
  colours.name = "colours";
  colours.id = 1;
  colours.frames = {fixture::SolidFrame(kFrameSide, kFrameSide, Opaque<kFrameColours[0]>),
                    fixture::SolidFrame(kFrameSide, kFrameSide, Opaque<kFrameColours[1]>),
                    fixture::SolidFrame(kFrameSide, kFrameSide, Opaque<kFrameColours[2]>),
                    fixture::SolidFrame(kFrameSide, kFrameSide, Opaque<kFrameColours[3]>)};
  return fixture::SpriteSpec{"flick", 1, {colours}};
}

// One actor "flick" showing the sequence "seq" of "colours" from its record.
struct SequenceCase {
  const char* name;
  std::vector<uint16_t> frames;
  uint16_t rate;     // frames per second; the game runs at 30
  uint8_t forward;   // the record's animation direction
  // The animation frame shown after each game frame from kLoadFrame on,
  // worked from the list, the rate and the direction: a rate r of the
  // game's 30 steps on calls 1, 1 + 30 / r, ...; forward from the index -1
  // the first step shows entry 0, backward the last entry.
  std::vector<int> shown;
};

const SequenceCase kSequenceCases[] = {
    // Every frame: entries 0, 1, 0, 1, ...
    {"flip_every_frame", {1, 0}, 30, 1, {1, 1, 0, 1, 0, 1, 0}},
    // Rate 0 is the game's rate.
    {"rate_zero_is_the_games", {2, 1}, 0, 1, {2, 2, 1, 2, 1}},
    // Due on calls 1, 3, 5, 7: each entry for two frames.
    {"every_second_frame", {3, 1, 2}, 15, 1, {3, 3, 3, 1, 1, 2, 2, 3, 3}},
    // Due on calls 1, 4, 7, ...: each entry for three frames, a repeated
    // entry for six, and the list starts over after its last.
    {"repeats_every_third_frame",
     {2, 0, 0, 3, 1},
     10,
     1,
     {2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 3, 3, 3, 1, 1, 1, 2, 2, 2}},
    // Backward: entries 3, 2, 1, 0, 3, ...
    {"backward_every_frame", {0, 1, 2, 3}, 30, 0, {0, 3, 2, 1, 0, 3, 2}},
};

fixture::GameFileWriter SequenceGame(const SequenceCase& c) {
  fixture::ActorRecordSpec actor;
  actor.name = "flick";
  actor.originX = kActorX;
  actor.originY = kActorY;
  fixture::AnimationEntrySpec sequence;
  sequence.kind = fixture::AnimationEntrySpec::kSequence;
  sequence.sequence.animation = "colours";
  sequence.sequence.name = "seq";
  sequence.sequence.frames = c.frames;
  sequence.sequence.rate = c.rate;
  actor.animations = {fixture::KeyEntry("colours"), sequence};
  actor.currentAnimation = "seq";
  actor.animationForward = c.forward;
  fixture::GameSpec spec = fixture::ScreenGameWith({actor});
  fixture::DefineAnimations(spec, {"colours"});
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  game.Vault().AddSprite(FlickSprite());
  return game;
}

TEST(SequenceStepsGameTest, TheFrameDrawnFollowsTheSequencesListRateAndDirection) {
  for (const SequenceCase& c : kSequenceCases) {
    SCOPED_TRACE(c.name);
    int frames = kLoadFrame + int(c.shown.size()) - 1;
    std::vector<int> capture;
    for (int frame = kLoadFrame; frame <= frames; ++frame) capture.push_back(frame);
    fixture::GameFileWriter game = SequenceGame(c);
    harness::RunResult run = e2e::PlayGame(e2e::WriteGame(game, std::string("sequence-") + c.name), frames, capture);
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, frames));
    for (int frame = kLoadFrame; frame <= frames; ++frame) {
      int want = c.shown[size_t(frame - kLoadFrame)];
      for (int shown = 0; shown < 4; ++shown) {
        e2e::Area area = AreaOf(run.screens[frame], kFrameColours[shown]);
        if (shown != want) {
          EXPECT_EQ(area.pixels, 0) << "frame " << frame << " shows animation frame " << shown;
          continue;
        }
        EXPECT_EQ(area.pixels, kFrameSide * kFrameSide) << "frame " << frame << ": animation frame " << want;
        EXPECT_EQ(area.xmin, kActorX) << "frame " << frame;
        EXPECT_EQ(area.ymin, kActorY) << "frame " << frame;
      }
    }
    EXPECT_TRUE(run.redrawMismatches.empty());
  }
}

// The animation frame clone i shows on a screen of the clones game: 0 or 1
// by its colour, -1 when it shows neither or both. The clones of the first
// row stand 8 pixels apart and move by one pixel either way.
int CloneFrame(const harness::Screen& screen, int i) {
  int pixels[2] = {0, 0};
  const uint32_t colours[2] = {e2e::Shown(fixture::kBlinkFirst), e2e::Shown(fixture::kBlinkSecond)};
  int x0 = fixture::SequenceCloneX(i), y0 = fixture::SequenceCloneY(i);
  for (int y = y0; y < y0 + 4; ++y)
    for (int x = x0 - 2; x < x0 + 6; ++x)
      for (int f = 0; f < 2; ++f)
        if (x >= 0 && screen.At(x, y) == colours[f]) ++pixels[f];
  if ((pixels[0] > 0) == (pixels[1] > 0)) return -1;
  return pixels[0] > 0 ? 0 : 1;
}

// The benchmarks' game of clones on a two-entry sequence at the game's
// rate: every clone's frame changes every frame, whatever the number of
// clones. (The clones of a name share their sequences' places in the list,
// which every clone's step moves on.)
TEST(SequenceStepsGameTest, EveryCloneOfTheBenchmarksGameChangesFrameEveryFrame) {
  constexpr int kFrames = 9;
  for (int clones : {1, 2, 3, 4, 7, 8}) {
    SCOPED_TRACE(std::to_string(clones) + " clones");
    fixture::GameFileWriter game = fixture::MinimalGameOf(fixture::SequenceClonesGame(clones));
    game.Vault().AddSprite(fixture::BlinkSprite());
    std::vector<int> capture;
    for (int frame = kLoadFrame + 1; frame <= kFrames; ++frame) capture.push_back(frame);
    harness::RunResult run =
        e2e::PlayGame(e2e::WriteGame(game, "sequence-clones-" + std::to_string(clones)), kFrames, capture);
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));
    for (int i = 0; i < clones; ++i) {
      for (int frame = kLoadFrame + 1; frame <= kFrames; ++frame) {
        int now = CloneFrame(run.screens[frame], i);
        EXPECT_NE(now, -1) << "clone " << i << ", frame " << frame;
        if (frame > kLoadFrame + 1) {
          EXPECT_EQ(now, 1 - CloneFrame(run.screens[frame - 1], i)) << "clone " << i << ", frame " << frame;
        }
      }
    }
  }
}

}  // namespace
