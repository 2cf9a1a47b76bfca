// The Actor-returning builtins in a played game: a script changes another
// actor through the block getclone hands it, which is written back to that
// actor after the run (the builtin lists the actor with the run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::kGreen;
using e2e::kRed;
using e2e::LeftEdgeOf;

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
    return e2e::PlayGame(e2e::WriteGame(spec, name), frames, {frames});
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
