// The animations an actor's record names, in a played game: scripts read
// them through the actor's own table (animindex, getAnimIndex, getAnimName,
// ChangeAnimation), and Create Actor finds the animation a template's record
// gave it. Expected values follow from the records and the script texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "game/GameControl.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::Area;
using e2e::AreaOf;
using e2e::kBlue;
using e2e::kGreen;
using e2e::kRed;
using fixture::KeyEntry;

template <uint32_t kColour>
uint32_t Opaque(int, int) {
  return 0xFF000000u | kColour;
}

constexpr uint32_t kYellow = 0xF8FC00;

// The "hero" sprite: animations "a", "b", "c" and "d", one 40 x 40 frame
// each in red, green, blue and yellow, hot spot at the frame's top-left
// corner.
fixture::SpriteSpec HeroSprite() {
  fixture::SpriteSpec sprite;
  sprite.name = "hero";
  sprite.id = 1;
  uint32_t (*colours[4])(int, int) = {Opaque<kRed>, Opaque<kGreen>, Opaque<kBlue>, Opaque<kYellow>};
  const char* names[4] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    fixture::ActionSpec action;
    action.name = names[i];
    action.id = uint32_t(i + 1);
    action.frames = {fixture::SolidFrame(40, 40, colours[i])};
    sprite.actions.push_back(action);
  }
  return sprite;
}

void AddScripts(fixture::GameSpec& spec, const std::string& actor,
                const std::vector<std::pair<fixture::ActionRecordBuilder, std::string>>& records) {
  fixture::ActionTable table;
  table.name = actor;
  for (auto record : records) table.records.push_back(record.first.ScriptName(record.second).Data());
  spec.actions.push_back(table);
}

int CountOf(const char* name) {
  GlSList<Actor*>* list = ActorsByName().Find(name);
  return list ? list->Count() : 0;
}

class ActorAnimationsGameTest : public ::testing::Test {
 protected:
  static harness::RunResult Play(fixture::GameFileWriter& game, const std::string& name, int frames,
                                 std::vector<int> capture, std::vector<harness::InputEvent> input = {},
                                 void (*afterFrame)(int, void*) = nullptr, void* context = nullptr) {
    return e2e::PlayGame(e2e::WriteGame(game, name), frames, std::move(capture), std::move(input),
                         afterFrame, context);
  }
};

// "hero" is given "a", "b" and "c" by its record, "c" shown: animindex is
// 2 and getAnimIndex("a") 0, so its Create Actor script puts it at
// (2 * 40 - 100, 0 * 40) = (-20, 0), where columns 0..19 of its blue frame
// are on screen. Key 'n' then asks for the animation of index 1 by name:
// "b", green, in the same place.
TEST_F(ActorAnimationsGameTest, ScriptsReadTheAnimationsTheRecordGave) {
  fixture::ActorRecordSpec hero;
  hero.name = "hero";
  hero.animations = {KeyEntry("a"), KeyEntry("b"), KeyEntry("c")};
  hero.currentAnimation = "c";
  hero.originX = 150;
  hero.originY = 150;
  fixture::GameSpec spec = fixture::ScreenGameWith({hero});
  fixture::DefineAnimations(spec, {"a", "b", "c"});
  spec.scripts.push_back({"place", "x = animindex * 40 - 100; y = getAnimIndex(\"a\") * 40;", {}});
  spec.scripts.push_back({"next", "ChangeAnimation(\"Event Actor\", getAnimName(1), FORWARD);", {}});
  AddScripts(spec, "hero",
             {{fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor), "place"},
              {fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key('n'), "next"}});
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  game.Vault().AddSprite(HeroSprite());

  harness::RunResult run = Play(game, "record-animations", 8, {4, 8}, {harness::KeyAt(5, true, 'n')});
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 8);
  Area blue = AreaOf(run.screens[4], kBlue);
  EXPECT_EQ(blue.xmin, 0);
  EXPECT_EQ(blue.xmax, 19);
  EXPECT_EQ(blue.ymin, 0);
  EXPECT_EQ(blue.ymax, 39);
  EXPECT_EQ(blue.pixels, 20 * 40);
  EXPECT_EQ(AreaOf(run.screens[4], kGreen).pixels, 0);
  Area green = AreaOf(run.screens[8], kGreen);
  EXPECT_EQ(green.xmin, 0);
  EXPECT_EQ(green.ymin, 0);
  EXPECT_EQ(green.pixels, 20 * 40);
  EXPECT_EQ(AreaOf(run.screens[8], kBlue).pixels, 0);
  EXPECT_TRUE(run.redrawMismatches.empty());
}

// "hero"'s record gives it "a", "b" and "c" and shows "c" (blue) at
// (150, 100); its sprite also holds "d" (yellow), which the record does not
// name. Key 'd' (frame 5) runs ChangeAnimation to "d", keeping the frame:
// "d" is not the actor's, so "c" stays. Key 'p' (frame 8) places the actor
// by what its table says: x = animindex * 40 = 2 * 40 = 80 and
// y = (getAnimIndex("d") + 1) * 40 + 100 = 0 + 100.
TEST_F(ActorAnimationsGameTest, ChangeAnimationToANameTheTableLacksChangesNothing) {
  fixture::ActorRecordSpec hero;
  hero.name = "hero";
  hero.animations = {KeyEntry("a"), KeyEntry("b"), KeyEntry("c")};
  hero.currentAnimation = "c";
  hero.originX = 150;
  hero.originY = 100;
  fixture::GameSpec spec = fixture::ScreenGameWith({hero});
  fixture::DefineAnimations(spec, {"a", "b", "c"});
  spec.scripts.push_back({"other", "ChangeAnimation(\"Event Actor\", \"d\", NO_CHANGE);", {}});
  spec.scripts.push_back({"place", "x = animindex * 40; y = (getAnimIndex(\"d\") + 1) * 40 + 100;", {}});
  AddScripts(spec, "hero",
             {{fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key('d'), "other"},
              {fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key('p'), "place"}});
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  game.Vault().AddSprite(HeroSprite());

  harness::RunResult run = Play(game, "change-to-a-sprites-own", 10, {4, 6, 10},
                                {harness::KeyAt(5, true, 'd'), harness::KeyAt(8, true, 'p')});
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 10);
  const struct {
    int frame, x, y;
  } shown[] = {{4, 150, 100}, {6, 150, 100}, {10, 80, 100}};
  for (const auto& at : shown) {
    SCOPED_TRACE("frame " + std::to_string(at.frame));
    Area blue = AreaOf(run.screens[at.frame], kBlue);
    EXPECT_EQ(blue.xmin, at.x);
    EXPECT_EQ(blue.ymin, at.y);
    EXPECT_EQ(blue.xmax, at.x + 39);
    EXPECT_EQ(blue.ymax, at.y + 39);
    EXPECT_EQ(blue.pixels, 40 * 40);
    EXPECT_EQ(AreaOf(run.screens[at.frame], kYellow).pixels, 0);
  }
  EXPECT_TRUE(run.redrawMismatches.empty());
}

// Per frame: the balls, and the balls in play showing "roll" as the first
// animation of their table.
struct BallCounts {
  std::vector<int> balls, rolling;  // by frame - 1
};

void RecordBalls(int, void* context) {
  BallCounts* counts = static_cast<BallCounts*>(context);
  int balls = 0, rolling = 0;
  if (GlSList<Actor*>* list = ActorsByName().Find("ball")) {
    GlSListIterator<Actor*> it(*list);
    for (it.Begin(); !it.Done(); it.Next(), ++balls) {
      Actor* ball = it.Current();
      if (ball->IsRunning() && ball->currentAnimation == tvkString("roll") && ball->Vars()->animindex == 0) ++rolling;
    }
  }
  counts->balls.push_back(balls);
  counts->rolling.push_back(rolling);
}

// "ball" has no sprite of its own in the game's resources; its record
// names the animation "roll" and keeps it out of play (a template, read
// with the region before the maker). The maker's Create Actor script
// creates a ball showing "roll": the template's resource holds a frameless
// "roll", so a ball is made and goes into play, and the script, reading a
// real actor's clone index (0 or more), moves the maker to x = 150. Had
// the creation failed, it would have read the invalid actor's -1 and put
// the maker at 50.
TEST_F(ActorAnimationsGameTest, CreateActorFindsTheAnimationATemplatesRecordNames) {
  fixture::ActorRecordSpec ball;
  ball.name = "ball";
  ball.animations = {KeyEntry("roll")};
  ball.currentAnimation = "roll";
  ball.originX = 200;
  ball.originY = 200;
  ball.createAtStart = 0;
  fixture::GameSpec spec =
      fixture::ScreenGameWith({ball, fixture::SolidCanvasActor("maker", 10, 100, 10, 10, kGreen)});
  fixture::DefineAnimations(spec, {"roll"});
  spec.scripts.push_back({"make",
                          "Actor *made = CreateActor(\"ball\", \"roll\", \"(none)\", \"(none)\", 0, 0, 1);"
                          " x = made->cloneindex < 0 ? 50 : 150;",
                          {}});
  AddScripts(spec, "maker", {{fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor), "make"}});
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);

  BallCounts counts;
  harness::RunResult run = Play(game, "template-animation", 5, {5}, {}, RecordBalls, &counts);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, 5);
  Area maker = AreaOf(run.screens[5], kGreen);
  EXPECT_EQ(maker.xmin, 150);
  EXPECT_EQ(maker.ymin, 100);
  EXPECT_EQ(maker.pixels, 10 * 10);
  ASSERT_EQ(counts.balls.size(), 5u);
  for (int frame = 2; frame <= 5; ++frame) {
    EXPECT_EQ(counts.balls[frame - 1], 2) << "after frame " << frame;  // the template and the ball made from it
    EXPECT_EQ(counts.rolling[frame - 1], 1) << "after frame " << frame;
  }
}

}  // namespace
