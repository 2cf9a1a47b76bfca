// Whole games written by the fixture writer, played headless through the
// player's start-up. Expected results come from the games' definitions: the
// canvas colours and sizes, the path keys, the frame rate and the input
// script; never from an earlier run.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <ostream>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using harness::RunOptions;
using harness::RunResult;
using harness::Screen;

constexpr int kFramePeriod = 33;  // ms at the games' 30 frames per second

using e2e::Area;
using e2e::AreaOf;
using e2e::kBlue;
using e2e::kGreen;
using e2e::kRed;

class HeadlessGameTest : public ::testing::Test {
 protected:
  std::string Write(const fixture::GameSpec& spec, const std::string& name) {
    return e2e::WriteGame(spec, name);
  }

  // A game of 320 x 240 at 30 fps with a view at the origin and one load
  // region around the screen holding the actors named.
  static fixture::GameSpec GameWith(const std::vector<fixture::ActorRecordSpec>& actors) {
    return fixture::ScreenGameWith(actors);
  }

  // A canvas actor at (x, y) of the Axis, w x h, filled with one opaque
  // colour 0xRRGGBB.
  static fixture::ActorRecordSpec Box(const std::string& name, int x, int y, int w, int h, uint32_t colour) {
    return fixture::SolidCanvasActor(name, x, y, w, h, colour);
  }

  static RunResult Play(const std::string& game, int frames, std::vector<int> capture,
                        std::vector<harness::InputEvent> input = {}) {
    return e2e::PlayGame(game, frames, std::move(capture), std::move(input));
  }
};

TEST_F(HeadlessGameTest, ActorsOfTheRegionAppearFromTheSecondFrameInTheirColours) {
  RunResult run = Play(Write(GameWith({Box("red", 10, 20, 30, 40, kRed), Box("blue", 200, 100, 16, 8, kBlue)}), "two"),
                       3, {1, 2, 3});
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(run.framesRun, 3);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.ended);
  // Regions load their actors from the second frame of play on.
  EXPECT_TRUE(AreaOf(run.screens[1], kRed).Empty());
  for (int frame : {2, 3}) {
    Area red = AreaOf(run.screens[frame], kRed);
    EXPECT_EQ(red.xmin, 10);
    EXPECT_EQ(red.ymin, 20);
    EXPECT_EQ(red.xmax, 39);
    EXPECT_EQ(red.ymax, 59);
    EXPECT_EQ(red.pixels, 30 * 40);
    Area blue = AreaOf(run.screens[frame], kBlue);
    EXPECT_EQ(blue.xmin, 200);
    EXPECT_EQ(blue.ymin, 100);
    EXPECT_EQ(blue.pixels, 16 * 8);
  }
  EXPECT_TRUE(run.redrawMismatches.empty());
}

// Key 'p' runs a Change Path record: the ship follows "line" (straight from
// (0, 0) at frame 0 to (60, 30) at frame 30: 2 pixels right and 1 down per
// frame) from where it stood, one path frame per game frame.
TEST_F(HeadlessGameTest, AKeyPressStartsAPath) {
  fixture::GameSpec spec = GameWith({Box("ship", 20, 30, 10, 10, kGreen)});
  fixture::PathSpec line;
  line.name = "line";
  line.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{60, 30, 0, 0, 0, 1, 30}};
  spec.paths.push_back(line);
  fixture::ActionTable table;
  table.name = "ship";
  table.records.push_back(fixture::ActionRecordBuilder(kActionChangePath, kEventKeyDown)
                              .Key('p')
                              .Target("Event Actor")
                              .TextAt(72, "line", 32)
                              .LE16At(104, 0)
                              .Data());
  spec.actions.push_back(table);
  const int pressedAfter = 5;
  RunResult run = Play(Write(spec, "path"), 20, {5, 10, 20}, {harness::KeyAt(pressedAfter, true, 'p')});
  ASSERT_TRUE(run.opened) << run.output;
  struct Expect {
    int frame, x, y;
  } expected[] = {
      {5, 20, 30},
      {10, 20 + 2 * (10 - pressedAfter), 30 + (10 - pressedAfter)},
      {20, 20 + 2 * (20 - pressedAfter), 30 + (20 - pressedAfter)},
  };
  for (const Expect& e : expected) {
    Area ship = AreaOf(run.screens[e.frame], kGreen);
    EXPECT_EQ(ship.xmin, e.x) << "frame " << e.frame;
    EXPECT_EQ(ship.ymin, e.y) << "frame " << e.frame;
    EXPECT_EQ(ship.pixels, 100) << "frame " << e.frame;
  }
  EXPECT_TRUE(run.redrawMismatches.empty());
}

TEST_F(HeadlessGameTest, EscAndTheQuitEventEndTheGameWithExitCodeZero) {
  std::string game = Write(GameWith({Box("red", 10, 20, 30, 40, kRed)}), "quit");
  RunResult esc = Play(game, 30, {}, {harness::KeyAt(3, true, 27)});
  EXPECT_TRUE(esc.ended);
  EXPECT_EQ(esc.framesRun, 3);
  EXPECT_EQ(esc.exitCode, 0);
  RunResult quit = Play(game, 30, {}, {harness::QuitAt(7)});
  EXPECT_TRUE(quit.ended);
  EXPECT_EQ(quit.framesRun, 7);
  EXPECT_EQ(quit.exitCode, 0);
}

struct ClockRecord {
  std::vector<uint32_t> gameClock;  // by frame - 1
};

void RecordGameClock(int, void* context) { static_cast<ClockRecord*>(context)->gameClock.push_back(tvkGetTicks()); }

// Focus lost after the first second suspends the game: no frame runs and
// the game clock stands until the focus returns. Within the first second
// (frame counter not above the frame rate, 30) focus loss changes nothing.
TEST_F(HeadlessGameTest, SuspendOnFocusLossFreezesTheClockAfterTheFirstSecond) {
  std::string game = Write(GameWith({Box("red", 10, 20, 30, 40, kRed)}), "focus");
  ClockRecord early;
  RunOptions options;
  options.gameFile = game;
  options.frames = 40;
  options.input = {harness::FocusAt(10, false)};
  options.afterFrame = RecordGameClock;
  options.context = &early;
  RunResult notSuspended = harness::RunHeadless(options);
  EXPECT_EQ(notSuspended.framesRun, 40);

  ClockRecord late;
  options.input = {harness::FocusAt(35, false)};
  options.context = &late;
  options.maxStepsPerFrame = 50;
  RunResult suspended = harness::RunHeadless(options);
  EXPECT_EQ(suspended.framesRun, 35);
  ASSERT_EQ(late.gameClock.size(), 35u);
  EXPECT_EQ(suspended.gameClockAtEnd, late.gameClock.back());
  // Frames before the loss ran one frame period apart.
  EXPECT_EQ(late.gameClock[34] - late.gameClock[33], uint32_t(kFramePeriod));
}

struct FrameCounterRecord {
  std::vector<uint32_t> counter;  // the game's frame counter, by frame - 1
};

void RecordFrameCounter(int, void* context) {
  static_cast<FrameCounterRecord*>(context)->counter.push_back(gFrameCounter);
}

// The box's Draw Actor script loads the game's own file in frame 20 (its
// script sees the frames run before it: 19). The reload runs no frame: frame
// 21 is the new game's first frame (the background alone, as in every
// game's first frame) and frame 22 its second (the box back). The game's own
// counter, 20 after frame 20, starts again from 1 with frame 21.
TEST_F(HeadlessGameTest, AGameThatLoadsItselfCountsFramesFromItsNewStart) {
  fixture::GameSpec spec = GameWith({Box("red", 10, 20, 30, 40, kRed)});
  const std::string path = ::testing::TempDir() + "reload.game";
  spec.scripts.push_back({"reload", "if (frame == 19) LoadGame(\"" + path + "\");", {}});
  fixture::ActionTable table;
  table.name = "red";
  table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("reload").Data());
  spec.actions.push_back(table);
  ASSERT_EQ(Write(spec, "reload"), path);
  FrameCounterRecord counted;
  const int frames = 26;
  RunResult run = e2e::PlayGame(path, frames, {19, 20, 21, 22}, {}, RecordFrameCounter, &counted);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_FALSE(run.ended);
  EXPECT_FALSE(run.stalled);
  EXPECT_EQ(run.framesRun, frames);
  std::vector<uint32_t> expected;
  for (int frame = 1; frame <= frames; ++frame) expected.push_back(uint32_t(frame <= 20 ? frame : frame - 20));
  EXPECT_EQ(counted.counter, expected);

  const uint32_t background = run.screens[19].At(0, 0);
  for (int frame : {19, 20, 22}) {
    Area red = AreaOf(run.screens[frame], kRed);
    EXPECT_EQ(red.xmin, 10) << "frame " << frame;
    EXPECT_EQ(red.ymin, 20) << "frame " << frame;
    EXPECT_EQ(red.pixels, 30 * 40) << "frame " << frame;
  }
  const Screen& first = run.screens[21];
  int otherPixels = 0;
  for (uint32_t pixel : first.pixels) otherPixels += pixel != background;
  EXPECT_EQ(otherPixels, 0) << "frame 21 shows more than the background";
  EXPECT_TRUE(run.redrawMismatches.empty());
}

struct HistoryRecord {
  std::vector<int> keys;
};

void RecordHistory(int, void* context) {
  HistoryRecord* record = static_cast<HistoryRecord*>(context);
  record->keys.clear();
  GlSListIterator<unsigned short> it(TheGameControl()->keyHistory);
  for (it.Begin(); !it.Done(); it.Next()) record->keys.push_back(it.Current());
}

TEST_F(HeadlessGameTest, TheKeyHistoryHoldsTheTwelveLastKeysPressed) {
  std::vector<harness::InputEvent> input;
  for (int i = 0; i < 14; ++i) {
    input.push_back(harness::KeyAt(2 + i, true, 'a' + i));
    input.push_back(harness::KeyAt(2 + i, false, 'a' + i));
  }
  HistoryRecord history;
  RunResult run = e2e::PlayGame(Write(GameWith({Box("red", 10, 20, 30, 40, kRed)}), "history"), 20,
                                {}, input, RecordHistory, &history);
  EXPECT_EQ(run.framesRun, 20);
  std::vector<int> expected;
  for (int i = 13; i >= 2; --i) expected.push_back('a' + i);
  EXPECT_EQ(history.keys, expected);
}

struct NameCounts {
  std::vector<int> marks, finishes;  // by frame - 1
};

int CountOf(const char* name) {
  GlSList<Actor*>* list = ActorsByName().Find(name);
  return list ? list->Count() : 0;
}

void RecordMarks(int, void* context) {
  NameCounts* counts = static_cast<NameCounts*>(context);
  counts->marks.push_back(CountOf("mark"));
  counts->finishes.push_back(CountOf("finish"));
}

// "mover" slides right one pixel per frame along "right" into "wall"; its
// once-per-contact Collision record creates a "mark", its Collision Finish
// record a "finish". Both 10 pixels wide: they touch while mover's x lies
// in 51..69 (wall stands at 60).
TEST_F(HeadlessGameTest, ACollisionRunsOncePerContactAndItsFinishOnceWhenTheyPart) {
  fixture::ActorRecordSpec mover = Box("mover", 0, 50, 10, 10, kGreen);
  mover.xPath = "right";
  fixture::GameSpec spec = GameWith({mover, Box("wall", 60, 50, 10, 10, kRed)});
  spec.actors.push_back(Box("mark", 0, 0, 2, 2, kBlue));
  spec.actors.push_back(Box("finish", 0, 0, 2, 2, kBlue));
  fixture::PathSpec right;
  right.name = "right";
  right.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{200, 0, 0, 0, 0, 1, 200}};
  spec.paths.push_back(right);
  fixture::ActionTable table;
  table.name = "mover";
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventCollision)
                              .Collision("wall", 0, true)
                              .CreateActorParams("mark", "", "", "", 300, 0, true)
                              .Data());
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventCollisionFinish)
                              .EventName("wall")
                              .CreateActorParams("finish", "", "", "", 300, 20, true)
                              .Data());
  spec.actions.push_back(table);
  NameCounts counts;
  RunResult run = e2e::PlayGame(Write(spec, "collide"), 110, {}, {}, RecordMarks, &counts);
  ASSERT_EQ(run.framesRun, 110);
  // Find the frames by the mover's path: it is at x = f - 2 after frame f
  // (loaded in frame 2, one path frame per frame after that), so contact
  // runs from frame 53 to frame 71.
  EXPECT_EQ(counts.marks[40 - 1], 0);
  EXPECT_EQ(counts.marks[65 - 1], 1);
  EXPECT_EQ(counts.finishes[65 - 1], 0);
  EXPECT_EQ(counts.marks[110 - 1], 1);
  EXPECT_EQ(counts.finishes[110 - 1], 1);
  int firstMark = 0, firstFinish = 0;
  for (int f = 0; f < 110; ++f) {
    if (!firstMark && counts.marks[f]) firstMark = f + 1;
    if (!firstFinish && counts.finishes[f]) firstFinish = f + 1;
  }
  EXPECT_EQ(firstMark, 53);
  EXPECT_EQ(firstFinish, 72);
}

struct SparkCounts {
  std::vector<int> sparks;  // by frame - 1
};

void RecordSparks(int, void* context) { static_cast<SparkCounts*>(context)->sparks.push_back(CountOf("spark")); }

// "spawner" starts the 200 ms timer "tick" in its Create Actor event (run
// when the region loads it, in frame 2); every tick creates a "spark". After
// frame k the game clock stands 33 (k - 2) ms past the start of the timer,
// so floor(33 (k - 2) / 200) sparks exist.
TEST_F(HeadlessGameTest, ATimerCreatesActorsAtItsInterval) {
  fixture::GameSpec spec = GameWith({Box("spawner", 100, 100, 10, 10, kBlue)});
  spec.actors.push_back(Box("spark", 0, 0, 2, 2, kRed));
  fixture::TimerSpec tick;
  tick.name = "tick";
  tick.interval = 200;
  spec.timers.push_back(tick);
  fixture::ActionTable table;
  table.name = "spawner";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionCreateTimer, kEventCreateActor).Target("Event Actor").TimerParams("tick", 200).Data());
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventTimer)
                              .EventName("tick")
                              .CreateActorParams("spark", "", "", "", 300, 10, true)
                              .Data());
  spec.actions.push_back(table);
  SparkCounts counts;
  RunResult run = e2e::PlayGame(Write(spec, "timer"), 40, {}, {}, RecordSparks, &counts);
  ASSERT_EQ(run.framesRun, 40);
  for (int frame : {5, 9, 15, 22, 35, 40})
    EXPECT_EQ(counts.sparks[frame - 1], kFramePeriod * (frame - 2) / 200) << "after frame " << frame;
}

struct GoneCounts {
  std::vector<int> gone, runners;  // by frame - 1
};

void RecordGone(int, void* context) {
  static_cast<GoneCounts*>(context)->gone.push_back(CountOf("gone"));
  static_cast<GoneCounts*>(context)->runners.push_back(CountOf("runner"));
}

// "runner" moves right 4 pixels per frame along "dash" from x = 280 (it is
// at 280 + 4 (k - 2) after frame k); its Out of Vision record creates a
// "gone" in every frame it spends wholly outside the 320-pixel view (margin
// 0): none while any of it shows (up to frame 11, x = 316), then one per
// frame from frame 12 (x = 320) on. It belongs to a load region, so leaving
// the view does not destroy it.
TEST_F(HeadlessGameTest, AnActorOutsideTheViewGetsOutOfVisionEveryFrameAndStaysWithItsRegion) {
  fixture::ActorRecordSpec runner = Box("runner", 280, 100, 10, 10, kGreen);
  runner.xPath = "dash";
  fixture::GameSpec spec = GameWith({runner});
  spec.actors.push_back(Box("gone", 0, 0, 2, 2, kRed));
  fixture::PathSpec dash;
  dash.name = "dash";
  dash.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{400, 0, 0, 0, 0, 1, 100}};
  spec.paths.push_back(dash);
  fixture::ActionTable table;
  table.name = "runner";
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventOutOfVision)
                              .CreateActorParams("gone", "", "", "", 10, 10, true)
                              .Data());
  spec.actions.push_back(table);
  GoneCounts counts;
  RunResult run = e2e::PlayGame(Write(spec, "leave"), 40, {8, 11, 20}, {}, RecordGone, &counts);
  ASSERT_EQ(run.framesRun, 40);
  Area at8 = AreaOf(run.screens[8], kGreen);
  EXPECT_EQ(at8.xmin, 280 + 4 * 6);
  EXPECT_EQ(at8.xmax, 280 + 4 * 6 + 9);
  Area at11 = AreaOf(run.screens[11], kGreen);
  EXPECT_EQ(at11.xmin, 316);
  EXPECT_EQ(at11.xmax, 319);  // cut by the screen's edge
  EXPECT_EQ(at11.pixels, 4 * 10);
  EXPECT_TRUE(AreaOf(run.screens[20], kGreen).Empty());
  for (int frame = 1; frame <= 40; ++frame)
    EXPECT_EQ(counts.gone[frame - 1], frame <= 11 ? 0 : frame - 11) << "after frame " << frame;
  EXPECT_EQ(counts.runners[40 - 1], 1);
  EXPECT_TRUE(run.redrawMismatches.empty());
}

// The view's Create Actor event (run in frame 2, once the game plays) puts
// "runner" at (280, 100) absolute on "dash" (4 pixels right per frame):
// after frame k it is at 280 + 4 (k - 2). The game's only load region lies
// far from the view and is not current, so nothing loads at the start and
// the runner joins no region; never loaded before, in a standalone game the
// runner's own actor goes into play (one runner, no copy). Once wholly
// outside the view (from frame 12, x = 320) its Out of Vision record puts
// one "gone" into play and, belonging to no region, it is destroyed.
TEST_F(HeadlessGameTest, AnActorCreatedByTheViewLeavesTheViewAndIsDestroyedWithoutARegion) {
  fixture::GameSpec spec = GameWith({});
  spec.regions[0].x = 5000;
  spec.actors.push_back(Box("runner", 0, 0, 10, 10, kGreen));
  spec.actors.push_back(Box("gone", 0, 0, 2, 2, kRed));
  fixture::PathSpec dash;
  dash.name = "dash";
  dash.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{400, 0, 0, 0, 0, 1, 100}};
  spec.paths.push_back(dash);
  fixture::ActionTable view;
  view.name = "view";
  view.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventCreateActor)
                             .CreateActorParams("runner", "", "", "dash", 280, 100, true)
                             .Data());
  spec.actions.push_back(view);
  fixture::ActionTable runner;
  runner.name = "runner";
  runner.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventOutOfVision)
                               .CreateActorParams("gone", "", "", "", 10, 10, true)
                               .Data());
  spec.actions.push_back(runner);
  GoneCounts counts;
  RunResult run =
      e2e::PlayGame(Write(spec, "leave-no-region"), 20, {2, 3, 8, 11, 14}, {}, RecordGone, &counts);
  ASSERT_EQ(run.framesRun, 20);
  for (int frame : {2, 3, 8, 11}) {
    Area at = AreaOf(run.screens[frame], kGreen);
    int x = 280 + 4 * (frame - 2);
    EXPECT_EQ(at.xmin, x) << "frame " << frame;
    EXPECT_EQ(at.xmax, std::min(x + 9, 319)) << "frame " << frame;
    EXPECT_EQ(at.ymin, 100) << "frame " << frame;
    EXPECT_EQ(at.pixels, (std::min(x + 9, 319) - x + 1) * 10) << "frame " << frame;
  }
  EXPECT_TRUE(AreaOf(run.screens[14], kGreen).Empty());
  for (int frame = 1; frame <= 20; ++frame) {
    EXPECT_EQ(counts.gone[frame - 1], frame < 12 ? 0 : 1) << "after frame " << frame;
    EXPECT_EQ(counts.runners[frame - 1], frame >= 2 && frame <= 12 ? 1 : 0) << "after frame " << frame;
  }
  EXPECT_TRUE(run.redrawMismatches.empty());
}

struct MarkCounts {
  std::vector<int> marks;  // by frame - 1
};

void RecordMarkCount(int, void* context) { static_cast<MarkCounts*>(context)->marks.push_back(CountOf("mark")); }

// Frame colours of the "blinker" sprite, one opaque colour per frame.
constexpr uint32_t kYellow = 0xF8FC00;
constexpr uint32_t kBlinkerColours[4] = {kRed, kGreen, kBlue, kYellow};
template <int kFrame>
uint32_t BlinkerPixel(int, int) {
  return 0xFF000000u | kBlinkerColours[kFrame];
}

// "blinker" plays "cycle", four frames of 12 x 12 pixels in one colour each,
// at the sprite's default rate of 30 frames per second, the game's rate:
// one frame per game frame. Loaded by its region in frame 2 showing frame 0,
// it shows frame (k - 2) mod 4 after frame k. Landing on the last frame ends
// the animation: its Animation Finish record for "cycle" puts a "mark" into
// play after frames 5, 9, 13, ..., so floor((k - 1) / 4) marks exist.
TEST_F(HeadlessGameTest, AnAnimationFinishRunsEachTimeTheAnimationReachesItsLastFrame) {
  fixture::GameFileWriter game;
  fixture::SpriteSpec sprite;
  sprite.name = "blinker";
  sprite.id = 1;
  fixture::ActionSpec cycle;
  cycle.name = "cycle";
  cycle.id = 1;
  cycle.frames = {fixture::SolidFrame(12, 12, BlinkerPixel<0>), fixture::SolidFrame(12, 12, BlinkerPixel<1>),
                  fixture::SolidFrame(12, 12, BlinkerPixel<2>), fixture::SolidFrame(12, 12, BlinkerPixel<3>)};
  sprite.actions.push_back(cycle);
  game.Vault().AddSprite(sprite);
  fixture::ActorRecordSpec blinker;
  blinker.name = "blinker";
  blinker.animations = {fixture::KeyEntry("cycle")};
  blinker.currentAnimation = "cycle";
  blinker.originX = 100;
  blinker.originY = 60;
  fixture::GameSpec spec = GameWith({blinker});
  fixture::DefineAnimations(spec, {"cycle"});
  spec.actors.push_back(Box("mark", 0, 0, 2, 2, 0xFFFFFF));
  fixture::ActionTable table;
  table.name = "blinker";
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventAnimationFinish)
                              .EventName("cycle")
                              .CreateActorParams("mark", "", "", "", 300, 200, true)
                              .Data());
  spec.actions.push_back(table);
  game.Game(spec);
  std::string path = ::testing::TempDir() + "animation-finish.game";
  ASSERT_TRUE(game.WriteTo(path));
  MarkCounts counts;
  const std::vector<int> capture = {2, 3, 4, 5, 6, 9, 12};
  RunResult run = e2e::PlayGame(path, 24, capture, {}, RecordMarkCount, &counts);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 24);
  for (int frame : capture) {
    Area shown = AreaOf(run.screens[frame], kBlinkerColours[(frame - 2) % 4]);
    EXPECT_EQ(shown.xmin, 100) << "frame " << frame;
    EXPECT_EQ(shown.ymin, 60) << "frame " << frame;
    EXPECT_EQ(shown.pixels, 12 * 12) << "frame " << frame;
  }
  for (int frame = 2; frame <= 24; ++frame)
    EXPECT_EQ(counts.marks[frame - 1], (frame - 1) / 4) << "after frame " << frame;
  EXPECT_TRUE(run.redrawMismatches.empty());
}

struct Motion {
  double x = 0, y = 0, xvelocity = 0, yvelocity = 0;
  bool operator==(const Motion& other) const {
    return x == other.x && y == other.y && xvelocity == other.xvelocity && yvelocity == other.yvelocity;
  }
};

std::ostream& operator<<(std::ostream& out, const Motion& m) {
  return out << "(" << m.x << ", " << m.y << ") moving (" << m.xvelocity << ", " << m.yvelocity << ")";
}

struct MotionRecord {
  std::vector<Motion> left, right;  // by frame - 1
};

Motion MotionOf(const char* name) {
  Motion motion;
  GlSList<Actor*>* list = ActorsByName().Find(name);
  if (!list || list->Count() != 1) return motion;
  const stActorVars* vars = list->Front()->Vars();
  motion.x = vars->x;
  motion.y = vars->y;
  motion.xvelocity = vars->xvelocity;
  motion.yvelocity = vars->yvelocity;
  return motion;
}

void RecordMotion(int, void* context) {
  MotionRecord* record = static_cast<MotionRecord*>(context);
  record->left.push_back(MotionOf("left"));
  record->right.push_back(MotionOf("right"));
}

// "left" (10 x 10 at (50, 100)) heads right at 4 pixels per frame (its
// Create Actor event moves it towards a point 200 pixels to its right) into
// "right" (10 x 10 at (100, 100), at rest). Both load in frame 2; after frame
// k, left stands at 50 + 4 (k - 2) until they overlap: in frame 13, left at
// 94 (covering 94..103). Its Collision record answers with a Physical
// Response moving both, specified masses 1 and 1, multipliers 1:
// - contact direction: one pixel more to the right overlaps one column more,
//   one to the left one less, up and down the same: angle 0;
// - separation in half-pixel steps, left back and right on, until apart:
//   after 4 steps left at 92 (covering ..101) and right at 102;
// - velocities along n = (1, 0): k = 2 (0 - 4) / 2 = -4, left 4 + (-4) = 0,
//   right 0 - (-4) = 4 (both under the 0.7 x 10 limit).
// Left then stays at 92 (its Move To never arrives with no velocity) and
// right moves on at 4 per frame: 102 + 4 (k - 13).
TEST_F(HeadlessGameTest, APhysicalResponseSeparatesTheActorsAndExchangesTheirVelocities) {
  fixture::GameSpec spec = GameWith({Box("left", 50, 100, 10, 10, kGreen), Box("right", 100, 100, 10, 10, kRed)});
  fixture::ActionTable table;
  table.name = "left";
  table.records.push_back(fixture::ActionRecordBuilder(kActionMoveTo, kEventCreateActor)
                              .Target("Event Actor")
                              .DoubleAt(72, 200)
                              .DoubleAt(80, 0)
                              .DoubleAt(88, 4)
                              .TextAt(96, "Event Actor", 32)
                              .Data());
  const int32_t kMoveBothActors = 2, kUseSpecifiedMass = 4;
  table.records.push_back(fixture::ActionRecordBuilder(kActionPhysicalResponse, kEventCollision)
                              .Collision("right", 0, false)
                              .LE32At(72, uint32_t(kMoveBothActors))
                              .LE32At(76, uint32_t(kUseSpecifiedMass))
                              .DoubleAt(80, 1)
                              .DoubleAt(88, 1)
                              .DoubleAt(96, 1)
                              .DoubleAt(104, 1)
                              .Data());
  spec.actions.push_back(table);
  MotionRecord motion;
  RunResult run =
      e2e::PlayGame(Write(spec, "response"), 20, {12, 13, 20}, {}, RecordMotion, &motion);
  ASSERT_EQ(run.framesRun, 20);
  for (int frame = 3; frame <= 12; ++frame) {
    EXPECT_EQ(motion.left[frame - 1], (Motion{50.0 + 4 * (frame - 2), 100, 4, 0})) << "after frame " << frame;
    EXPECT_EQ(motion.right[frame - 1], (Motion{100, 100, 0, 0})) << "after frame " << frame;
  }
  for (int frame = 13; frame <= 20; ++frame) {
    EXPECT_EQ(motion.left[frame - 1], (Motion{92, 100, 0, 0})) << "after frame " << frame;
    EXPECT_EQ(motion.right[frame - 1], (Motion{102.0 + 4 * (frame - 13), 100, 4, 0})) << "after frame " << frame;
  }
  struct Expect {
    int frame, left, right;
  } shown[] = {{12, 90, 100}, {13, 92, 102}, {20, 92, 130}};
  for (const Expect& e : shown) {
    Area left = AreaOf(run.screens[e.frame], kGreen), right = AreaOf(run.screens[e.frame], kRed);
    EXPECT_EQ(left.xmin, e.left) << "frame " << e.frame;
    EXPECT_EQ(left.pixels, 100) << "frame " << e.frame;
    EXPECT_EQ(right.xmin, e.right) << "frame " << e.frame;
    EXPECT_EQ(right.pixels, 100) << "frame " << e.frame;
  }
  EXPECT_TRUE(run.redrawMismatches.empty());
}

TEST(InputScriptText, EveryEventKindReadsAndBadLinesAreNamed) {
  std::vector<harness::InputEvent> events;
  std::string error;
  ASSERT_TRUE(harness::ParseInputScript("# a comment\n"
                                        "0 key down 27\n"
                                        "3 key up 97   # trailing comment\n"
                                        "\n"
                                        "4 button down 10 20\n"
                                        "5 button up 10 20 3\n"
                                        "6 motion 7 8\n"
                                        "7 focus lost\n"
                                        "8 focus gained\n"
                                        "9 resume\n"
                                        "10 quit\n",
                                        &events, &error))
      << error;
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].event.type, SDL_KEYDOWN);
  EXPECT_EQ(events[0].event.key.keysym.sym, SDLKey(27));
  EXPECT_EQ(events[1].frame, 3);
  EXPECT_EQ(events[1].event.type, SDL_KEYUP);
  EXPECT_EQ(events[2].event.button.button, 1);
  EXPECT_EQ(events[3].event.button.button, 3);
  EXPECT_EQ(events[4].event.motion.x, 7);
  EXPECT_EQ(events[5].event.active.gain, 0);
  EXPECT_EQ(events[6].event.active.gain, 1);
  EXPECT_EQ(events[8].event.type, SDL_QUIT);
  const char* bad[] = {"x key down 1", "1 key sideways 2", "1 motion 3", "1 quit now", "-1 quit", "1 jump"};
  for (const char* line : bad) {
    std::vector<harness::InputEvent> none;
    EXPECT_FALSE(harness::ParseInputScript(std::string("0 quit\n") + line + "\n", &none, &error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
