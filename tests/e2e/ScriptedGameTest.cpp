// Games with scripts, written by the fixture writer and played headless.
// Expected positions follow from the scripts' texts and the actors' starting
// places; never from an earlier run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "game/GameControl.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/DemoGame.h"
#include "platform/tvkLog.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using harness::RunOptions;
using harness::RunResult;
using harness::Screen;

using e2e::kBlue;
using e2e::kGreen;
using e2e::kRed;
using e2e::Shown;

// Top-left corner of a colour on a screen; (-1, -1) when it is absent.
struct Corner {
  int x = -1, y = -1;
};

Corner CornerOf(const Screen& screen, uint32_t rgb) {
  Corner corner;
  uint32_t wanted = Shown(rgb);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == wanted && (corner.x < 0 || x < corner.x)) {
        if (corner.y < 0) corner.y = y;
        corner.x = x;
      }
  return corner;
}

fixture::ActorRecordSpec Box(const std::string& name, int x, int y, uint32_t colour, int cloneIndex = 0) {
  return fixture::SolidCanvasActor(name, x, y, 10, 10, colour, cloneIndex);
}

fixture::Bytes ScriptAction(int32_t event, const std::string& script, bool conditional = false,
                            bool inBlock = false) {
  fixture::ActionRecordBuilder record(conditional ? kActionConditionalAction : kActionScriptEditor, event);
  record.ScriptName(script);
  if (inBlock) record.InConditionalBlock();
  return record.Data();
}

class ScriptedGameTest : public ::testing::Test {
 protected:
  // A 320 x 240 game at 30 fps: a view at the origin, one region around
  // the screen holding the actors.
  static fixture::GameSpec GameWith(const std::vector<fixture::ActorRecordSpec>& actors) {
    return fixture::ScreenGameWith(actors);
  }

  static void AddTable(fixture::GameSpec& spec, const std::string& actor, std::vector<fixture::Bytes> records) {
    fixture::ActionTable table;
    table.name = actor;
    table.records = std::move(records);
    spec.actions.push_back(table);
  }

  std::string Write(const fixture::GameSpec& spec, const std::string& name) {
    return e2e::WriteGame(spec, name);
  }

  // Every frame's screen kept.
  static RunResult Play(const std::string& game, int frames) {
    std::vector<int> capture;
    for (int frame = 1; frame <= frames; ++frame) capture.push_back(frame);
    return e2e::PlayGame(game, frames, std::move(capture));
  }
};

// The Create Actor event's script gives the ship a velocity; the engine
// moves it 3 pixels right and 1 down every frame from then on.
TEST_F(ScriptedGameTest, AnActorWhoseScriptSetsItsVelocityMovesByIt) {
  fixture::GameSpec spec = GameWith({Box("ship", 20, 30, kGreen)});
  spec.scripts.push_back({"setVelocity", "xvelocity = 3; yvelocity = 1;", {}});
  AddTable(spec, "ship", {ScriptAction(kEventCreateActor, "setVelocity")});
  RunResult run = Play(Write(spec, "velocity"), 20);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  ASSERT_EQ(run.framesRun, 20);
  Corner at10 = CornerOf(run.screens[10], kGreen), at20 = CornerOf(run.screens[20], kGreen);
  ASSERT_GE(at10.x, 0);
  EXPECT_EQ(at20.x - at10.x, 30);
  EXPECT_EQ(at20.y - at10.y, 10);
}

// Every frame: x += 10, then the condition x > 100 runs its block x = 0.
TEST_F(ScriptedGameTest, AConditionalActionRunsItsBlockOnlyWhenTheConditionHolds) {
  fixture::GameSpec spec = GameWith({Box("lamp", 20, 50, kRed)});
  spec.scripts.push_back({"advance", "x = x + 10;", {}});
  spec.scripts.push_back({"tooFar", "x > 100;", {}});
  spec.scripts.push_back({"restart", "x = 0;", {}});
  AddTable(spec, "lamp",
           {ScriptAction(kEventDrawActor, "advance"), ScriptAction(kEventDrawActor, "tooFar", true),
            ScriptAction(kEventDrawActor, "restart", false, true)});
  const int frames = 30;
  RunResult run = Play(Write(spec, "conditional"), frames);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  std::vector<int> xs;
  for (int frame = 1; frame <= frames; ++frame) {
    Corner corner = CornerOf(run.screens[frame], kRed);
    if (corner.x >= 0 || !xs.empty()) xs.push_back(corner.x);
  }
  ASSERT_GE(xs.size(), 20u);
  int restarts = 0;
  for (size_t i = 1; i < xs.size(); ++i) {
    int expected = xs[i - 1] + 10 > 100 ? 0 : xs[i - 1] + 10;
    EXPECT_EQ(xs[i], expected) << "frame step " << i;
    restarts += xs[i] == 0;
  }
  EXPECT_GE(restarts, 1);
  EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 100);
}

TEST_F(ScriptedGameTest, AGlobalFunctionIsCalledFromTwoActors) {
  fixture::GameSpec spec = GameWith({Box("left", 10, 10, kRed), Box("right", 10, 100, kBlue)});
  spec.globalCodes.push_back({"helpers", "double shifted(double v) { return v + 40; }", {}});
  spec.scripts.push_back({"moveLeft", "x = shifted(x);", {}});
  spec.scripts.push_back({"moveRight", "y = shifted(y);", {}});
  AddTable(spec, "left", {ScriptAction(kEventCreateActor, "moveLeft")});
  AddTable(spec, "right", {ScriptAction(kEventCreateActor, "moveRight")});
  RunResult run = Play(Write(spec, "global"), 5);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  Corner left = CornerOf(run.screens[5], kRed), right = CornerOf(run.screens[5], kBlue);
  EXPECT_EQ(left.x, 50);
  EXPECT_EQ(left.y, 10);
  EXPECT_EQ(right.x, 10);
  EXPECT_EQ(right.y, 140);
}

// The game's own actor variable "step" exists in every clone's block; each
// clone sets and uses its own value.
TEST_F(ScriptedGameTest, AnActorVariableIsSharedByClonesWithAValueEach) {
  fixture::GameSpec spec = GameWith({Box("coin", 10, 20, kGreen, 0), Box("coin", 10, 120, kGreen, 1)});
  spec.actorVariables.push_back({"step", 0});
  spec.scripts.push_back({"spread", "step = cloneindex * 30 + 5; x = x + step;", {}});
  AddTable(spec, "coin", {ScriptAction(kEventCreateActor, "spread")});
  RunResult run = Play(Write(spec, "clones"), 5);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  const Screen& screen = run.screens[5];
  Corner first, second;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == Shown(kGreen)) {
        Corner& corner = y < 70 ? first : second;
        if (corner.x < 0 || x < corner.x) corner.x = x;
      }
  EXPECT_EQ(first.x, 15);
  EXPECT_EQ(second.x, 45);
}

TEST_F(ScriptedGameTest, AScriptErrorIsReportedWithItsLineAndTheGameGoesOn) {
  fixture::GameSpec spec = GameWith({Box("broken", 10, 10, kRed), Box("mover", 10, 100, kBlue)});
  spec.scripts.push_back({"bad", "x = x + 1;\ny = ;\n", {}});
  spec.scripts.push_back({"good", "x = x + 2;", {}});
  AddTable(spec, "broken", {ScriptAction(kEventDrawActor, "bad")});
  AddTable(spec, "mover", {ScriptAction(kEventDrawActor, "good")});
  tvkLogCapture log;
  RunResult run = Play(Write(spec, "error"), 12);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  EXPECT_EQ(run.framesRun, 12);
  EXPECT_TRUE(log.Contains("SCRIPT", "Error line 2")) << "the broken script's error names its line";
  Corner broken2 = CornerOf(run.screens[2], kRed), broken12 = CornerOf(run.screens[12], kRed);
  EXPECT_EQ(broken12.x, broken2.x) << "the broken script does not run";
  Corner mover2 = CornerOf(run.screens[2], kBlue), mover12 = CornerOf(run.screens[12], kBlue);
  EXPECT_EQ(mover12.x - mover2.x, 20);
}

// Global code that does not compile (a standard header, which scripts do not
// get) says why once, when the game first needs it; the action script that
// uses its function still fails with its own error, and the game goes on.
TEST_F(ScriptedGameTest, GlobalCodeThatDoesNotCompileSaysWhyOnce) {
  fixture::GameSpec spec = GameWith({Box("left", 10, 10, kRed)});
  spec.globalCodes.push_back({"helpers", "#include <stdio.h>\ndouble shifted(double v) { return v + 40; }", {}});
  spec.scripts.push_back({"moveLeft", "x = shifted(x);", {}});
  AddTable(spec, "left", {ScriptAction(kEventCreateActor, "moveLeft")});
  tvkLogCapture log;
  RunResult run = Play(Write(spec, "global-error"), 5);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(run.framesRun, 5);
  std::vector<tvkLogEntry> said;
  for (const tvkLogEntry& entry : log.Entries()) {
    if (entry.text.find("global code \"helpers\"") != std::string::npos) said.push_back(entry);
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].level, TVK_LOG_WARNING);
  EXPECT_EQ(said[0].tag, "SCRIPT");
  EXPECT_NE(said[0].text.find("failed to open include file stdio.h"), std::string::npos) << said[0].text;
  EXPECT_TRUE(log.Contains("SCRIPT", "the script \"moveLeft\" does not compile"));
  EXPECT_EQ(CornerOf(run.screens[5], kRed).x, 10) << "the script did not run";
}

// The demo game's stars run their script every frame: the first star's
// transparency is k / 120 with k the frame counter modulo 60, one step
// further each frame.
struct StarRecord {
  std::vector<double> transparency;
};

void RecordFirstStar(int, void* context) {
  GameControl* game = TheGameControl();
  GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(game->registry.liveActors);
  for (it.Begin(); !it.Done(); it.Next()) {
    Actor* actor = it.Key();
    if (actor->IsRunning() && actor->GetName() == tvkString("star") && actor->GetCloneIndex() == 0) {
      static_cast<StarRecord*>(context)->transparency.push_back(actor->Vars()->transp);
      return;
    }
  }
}

TEST_F(ScriptedGameTest, TheDemoGamesStarsTwinkleByTheirScript) {
  std::string path = ::testing::TempDir() + "demo_script.dat";
  ASSERT_TRUE(fixture::DemoGame().WriteTo(path));
  StarRecord record;
  RunOptions options;
  options.gameFile = path;
  options.frames = 70;
  options.afterFrame = RecordFirstStar;
  options.context = &record;
  RunResult run = harness::RunHeadless(options);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_TRUE(run.redrawMismatches.empty());
  ASSERT_GE(record.transparency.size(), 65u);
  int wraps = 0;
  // The first frames may come before the stars ran their script.
  for (size_t i = 5; i < record.transparency.size(); ++i) {
    double before = record.transparency[i - 1] * 120, now = record.transparency[i] * 120;
    EXPECT_DOUBLE_EQ(now, double(int(now + 0.5))) << "frame " << i;
    int expected = (int(before + 0.5) + 1) % 60;
    EXPECT_EQ(int(now + 0.5), expected) << "frame " << i;
    wraps += expected == 0;
  }
  EXPECT_GE(wraps, 1);
}

}  // namespace
