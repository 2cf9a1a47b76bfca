// A game of one green box (0, 50, 10 x 10) whose script runs once, when the
// box is created: the game the player process tests start a script with.
#ifndef TVK_TESTS_PLAYERS_BOXRUNNINGONCREATE_H
#define TVK_TESTS_PLAYERS_BOXRUNNINGONCREATE_H

#include <string>

#include "actors/ActionKinds.h"
#include "tests/fixture/ScreenGame.h"

namespace players {

inline fixture::GameSpec BoxRunningOnCreate(const std::string& script, const std::string& scriptName = "create") {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, 0x00FC00)});
  spec.scripts.push_back({scriptName, script, {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName(scriptName).Data());
  spec.actions.push_back(table);
  return spec;
}

}  // namespace players

#endif
