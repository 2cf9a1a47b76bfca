// A game of the screen's green box (0, 50, 10 x 10) whose script runs once,
// when the box is created: the game that game and player process tests
// start a script with.
#ifndef TVK_TESTS_E2E_BOXRUNNINGONCREATE_H
#define TVK_TESTS_E2E_BOXRUNNINGONCREATE_H

#include <string>

#include "actors/ActionKinds.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"

namespace e2e {

inline fixture::GameSpec BoxRunningOnCreate(const std::string& script, const std::string& scriptName = "create") {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, kGreen)});
  spec.scripts.push_back({scriptName, script, {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName(scriptName).Data());
  spec.actions.push_back(table);
  return spec;
}

}  // namespace e2e

#endif
