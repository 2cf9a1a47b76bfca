// Shared set-up of the Action tests: reading settings for a game version,
// Actions loaded from fixture bytes, a script seam that records what ran,
// and clean module maps after each test.
#ifndef TVK_TESTS_ACTORS_ACTIONTESTSUPPORT_H
#define TVK_TESTS_ACTORS_ACTIONTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Action.h"
#include "actors/ActionScriptHooks.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/fixture/ActionTableWriter.h"

namespace action_test {

// What the seam saw: script names in run order, and the event actors.
struct ScriptLog {
  std::vector<std::string> names;
  std::vector<Actor*> eventActors;
  std::vector<Actor*> collideActors;
  // Condition results by script name; a name not listed has no script.
  std::vector<std::pair<std::string, int> > conditions;
};

ScriptLog& Log();

bool RecordScript(Script*, const char* name, Actor* eventActor, Actor* collideActor);
bool RecordCondition(const char* name, Actor* eventActor, Actor* collideActor, int* result);

inline ActionScriptHooks RecordingHooks() {
  ActionScriptHooks hooks = {};
  hooks.runScript = RecordScript;
  hooks.runCondition = RecordCondition;
  return hooks;
}

// A Script Editor record whose script name says which record ran.
inline fixture::Bytes ScriptRecord(int32_t eventKind, const std::string& scriptName) {
  return fixture::ActionRecordBuilder(kActionScriptEditor, eventKind).ScriptName(scriptName).Data();
}

class ActionTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads one Action record written for the version; the stream must end
  // where the record ends.
  Action* LoadTable(const fixture::ActionTable& table, uint32_t version = 50);
  // Loads the old format's block of Action records.
  void LoadTables(const std::vector<fixture::ActionTable>& tables, uint32_t version = 50);
  // Deletes every Action left in the module map.
  static void DeleteAllActions();

  uint32_t savedVersion_ = 0;
  bool savedScrambled_ = false;
  bool savedPrefixed_ = false;
  ScopedActionScriptHooks* hooks_ = nullptr;
};

}  // namespace action_test

#endif
