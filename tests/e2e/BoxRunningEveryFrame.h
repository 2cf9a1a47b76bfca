// A game of the screen's red box (10, 20, 30 x 40) whose Draw Actor script
// is the text, so the script runs on every frame, with more actors beside it.
#ifndef TVK_TESTS_E2E_BOXRUNNINGEVERYFRAME_H
#define TVK_TESTS_E2E_BOXRUNNINGEVERYFRAME_H

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"

namespace e2e {

inline fixture::GameSpec BoxRunningEveryFrame(const std::string& script,
                                              std::vector<fixture::ActorRecordSpec> more = {}) {
  std::vector<fixture::ActorRecordSpec> actors = {fixture::SolidCanvasActor("box", 10, 20, 30, 40, kRed)};
  actors.insert(actors.end(), more.begin(), more.end());
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"everyFrame", script, {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("everyFrame").Data());
  spec.actions.push_back(table);
  return spec;
}

}  // namespace e2e

#endif
