// Games that ask for one indexed record of the game stream every frame, on
// the screen's red box's Draw Actor script: an action table, a path and a
// script, each filed where a test chooses.
#ifndef TVK_TESTS_E2E_RECORDSASKEDFOREVERYFRAME_H
#define TVK_TESTS_E2E_RECORDSASKEDFOREVERYFRAME_H

#include <string>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"

namespace e2e {

// A script line that makes the named actor and destroys it again.
inline std::string ComesAndGoes(const std::string& name) {
  return "CreateActor(\"" + name + "\", \"\", \"(none)\", \"(none)\", 200, 100, 1); DestroyActor(\"" + name + "\");";
}

// The action table of "ball" (a Draw Actor record running a script) is
// asked for as a "ball" comes and goes every frame.
inline fixture::GameSpec BallTableAskedForEveryFrame() {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, kGreen);
  fixture::GameSpec spec = BoxRunningEveryFrame(ComesAndGoes("ball"), {ball});
  spec.scripts.push_back({"moveBall", "x = 0;", {}});
  fixture::ActionTable table;
  table.name = "ball";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("moveBall").Data());
  spec.actions.push_back(table);
  return spec;
}

// The box changes to the path "path1" every frame.
inline fixture::GameSpec PathAskedForEveryFrame() {
  fixture::GameSpec spec = BoxRunningEveryFrame("ChangePath(\"box\", \"path1\", 0);");
  spec.paths.push_back(fixture::StraightPath("path1", 100, 0, 30));
  return spec;
}

// "puck" comes and goes every frame; its creation runs the script "far".
inline fixture::GameSpec ScriptAskedForEveryFrame() {
  fixture::ActorRecordSpec puck = fixture::SolidCanvasActor("puck", 200, 100, 10, 10, kGreen);
  fixture::GameSpec spec = BoxRunningEveryFrame(ComesAndGoes("puck"), {puck});
  spec.scripts.push_back({"far", "x = 0;", {}});
  fixture::ActionTable table;
  table.name = "puck";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("far").Data());
  spec.actions.push_back(table);
  return spec;
}

}  // namespace e2e

#endif
