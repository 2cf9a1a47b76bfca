// The Actor-returning builtins in a played game: a script changes another
// actor through the block getclone hands it, which is written back to that
// actor after the run (the builtin lists the actor with the run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr uint32_t kRed = 0xF80000;
constexpr uint32_t kGreen = 0x00FC00;

uint32_t Shown(uint32_t rgb) {
  uint32_t r = (rgb >> 19) & 0x1F, g = (rgb >> 10) & 0x3F, b = (rgb >> 3) & 0x1F;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Left edge of a colour on a screen, -1 when it is absent.
int LeftEdgeOf(const harness::Screen& screen, uint32_t rgb) {
  int left = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == Shown(rgb) && (left < 0 || x < left)) left = x;
  return left;
}

fixture::ActorRecordSpec Box(const std::string& name, int x, int y, uint32_t colour) {
  return fixture::SolidCanvasActor(name, x, y, 10, 10, colour);
}

class ActorBuiltinsGameTest : public ::testing::Test {
 protected:
  static fixture::GameSpec GameWith(const std::vector<fixture::ActorRecordSpec>& actors) {
    return fixture::ScreenGameWith(actors);
  }
  static void On(fixture::GameSpec& spec, const std::string& actor,
                 std::vector<std::pair<int32_t, std::string>> scripts) {
    fixture::ActionTable table;
    table.name = actor;
    for (const auto& entry : scripts)
      table.records.push_back(
          fixture::ActionRecordBuilder(kActionScriptEditor, entry.first).ScriptName(entry.second).Data());
    spec.actions.push_back(table);
  }
  static harness::RunResult Play(const fixture::GameSpec& spec, const std::string& name, int frames) {
    fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
    std::string path = ::testing::TempDir() + name + ".game";
    EXPECT_TRUE(game.WriteTo(path));
    harness::RunOptions options;
    options.gameFile = path;
    options.frames = frames;
    options.capture = {frames};
    return harness::RunHeadless(options);
  }
};

TEST_F(ActorBuiltinsGameTest, AScriptMovesAnotherActorThroughGetclone) {
  fixture::GameSpec spec = GameWith({Box("ship", 10, 10, kGreen), Box("rock", 10, 100, kRed)});
  // The name is put together at run time: a name the text holds would make
  // the rock one of the script's own actors, written back anyway.
  spec.scripts.push_back(
      {"push", "char n[8]; Actor *r; strcpy(n, \"ro\"); strcat(n, \"ck\"); r = getclone(n); r->x = r->x + 100;", {}});
  On(spec, "ship", {{kEventCreateActor, "push"}});
  harness::RunResult run = Play(spec, "getclone_push", 5);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(LeftEdgeOf(run.screens[5], kGreen), 10);
  EXPECT_EQ(LeftEdgeOf(run.screens[5], kRed), 110);
}

}  // namespace
