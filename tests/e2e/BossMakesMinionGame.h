// The game of the Create Actor tests: "boss" (green, 10 x 10) makes "minion"
// (red, 10 x 10) without a parent, not absolute, at an offset from itself,
// when a key is pressed: key 'c' runs the Create Actor action, key 's' a
// script calling CreateActor with the same arguments. The view stands where
// the test puts it; the boss stands in the one region, and the record of the
// minion outside any region, so that only the creation puts it into play.
#ifndef TVK_TESTS_E2E_BOSSMAKESMINIONGAME_H
#define TVK_TESTS_E2E_BOSSMAKESMINIONGAME_H

#include <string>

#include "actors/ActionKinds.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace e2e {

struct BossMakesMinion {
  int viewX, viewY;
  int bossX, bossY;
  int offsetX, offsetY;
  fixture::RegionSpec region;  // its names are set here
};

inline fixture::GameSpec BossMakesMinionGame(const BossMakesMinion& game) {
  fixture::GameSpec spec;
  fixture::ActorRecordSpec view = fixture::ScreenView();
  view.originX = game.viewX;
  view.originY = game.viewY;
  spec.actors.push_back(view);
  spec.actors.push_back(fixture::SolidCanvasActor("boss", game.bossX, game.bossY, 10, 10, kGreen));
  spec.actors.push_back(fixture::SolidCanvasActor("minion", 0, 0, 10, 10, kRed));
  fixture::RegionSpec region = game.region;
  region.names = {"boss.0"};
  spec.regions.push_back(region);

  spec.scripts.push_back({"makeMinion",
                          "CreateActor(\"minion\", \"\", \"\", \"\", " + std::to_string(game.offsetX) + ", " +
                              std::to_string(game.offsetY) + ", 0);",
                          {}});
  fixture::ActionTable table;
  table.name = "boss";
  table.records.push_back(fixture::ActionRecordBuilder(kActionCreateActor, kEventKeyDown)
                              .Key('c')
                              .CreateActorParams("minion", "", "", "", game.offsetX, game.offsetY, false)
                              .Data());
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key('s').ScriptName("makeMinion").Data());
  spec.actions.push_back(table);
  return spec;
}

// The two ways the boss makes the minion, by the key that asks for each.
struct MinionWay {
  const char* what;
  int key;
};
constexpr MinionWay kMinionWays[] = {{"the Create Actor action", 'c'}, {"the script's CreateActor", 's'}};

// Plays the game for the frames, pressing and releasing the key on the press
// frame, keeping the screens of the press frame and the last.
inline harness::RunResult PlayPressing(const std::string& game, int key, int pressFrame, int frames) {
  return PlayGame(game, frames, {pressFrame, frames},
                  {harness::KeyAt(pressFrame, true, key), harness::KeyAt(pressFrame, false, key)});
}

}  // namespace e2e

#endif
