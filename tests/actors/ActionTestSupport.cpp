/*
 * Provides the seam and fixture that the Action tests share. A process-wide ScriptLog collects
 * what the recording hooks see. ActionTest saves the reading settings and forces scrambled,
 * prefixed strings. It clears the log and installs the hooks, and it loads Action records from
 * bytes written by the fixture writer. TearDown deletes every Action in the module map before it
 * removes the hooks and restores the saved settings.
 */
#include "tests/actors/ActionTestSupport.h"

namespace action_test {

// A function-local static, so every test in the process shares one log, built on first use; SetUp
// resets it by assignment.
ScriptLog& Log() {
  static ScriptLog log;
  return log;
}

// Appends to three parallel vectors, so index i of names, eventActors and collideActors describes
// the same run; it always reports success.
bool RecordScript(Script*, const char* name, Actor* eventActor, Actor* collideActor) {
  Log().names.push_back(name);
  Log().eventActors.push_back(eventActor);
  Log().collideActors.push_back(collideActor);
  return true;
}

// Answers only names listed in conditions. The first match is logged with a leading "?", so "open"
// shows as "?open" among ordinary runs, and its value goes to *result. An unlisted name logs
// nothing, returns false and leaves *result untouched.
bool RecordCondition(const char* name, Actor* eventActor, Actor* collideActor, int* result) {
  for (const auto& condition : Log().conditions) {
    if (condition.first != name) continue;
    Log().names.push_back(std::string("?") + name);
    Log().eventActors.push_back(eventActor);
    Log().collideActors.push_back(collideActor);
    *result = condition.second;
    return true;
  }
  return false;
}

void ActionTest::SetUp() {
  savedVersion_ = GetGameFileVersion();
  savedScrambled_ = AreStringsScrambled();
  savedPrefixed_ = IsStreamStringPrefixed();
  SetStringsScrambled(true);
  SetStreamStringPrefixed(true);
  // Cleared before the hooks go in, so no run from an earlier test shows.
  Log() = ScriptLog();
  // Held on the heap so the scoped hooks last exactly from here to the delete in TearDown.
  hooks_ = new ScopedActionScriptHooks(RecordingHooks());
}

void ActionTest::TearDown() {
  // Runs while the hooks and the test's reading settings still stand.
  DeleteAllActions();
  delete hooks_;
  SetGameFileVersion(savedVersion_);
  SetStringsScrambled(savedScrambled_);
  SetStreamStringPrefixed(savedPrefixed_);
}

Action* ActionTest::LoadTable(const fixture::ActionTable& table, uint32_t version) {
  fixture::ByteWriter out;
  fixture::WriteActionTable(out, table, version);
  // Set before Load, so the bytes are read as the version they were written for.
  SetGameFileVersion(version);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Action* action = new Action;
  action->Load(stream);
  // The read position must equal the byte count: a position short of it means Load stopped inside
  // the record.
  EXPECT_EQ(tvkRWtell(stream), int(out.Size())) << "stream left mid-record";
  tvkRWclose(stream);
  return action;
}

void ActionTest::LoadTables(const std::vector<fixture::ActionTable>& tables, uint32_t version) {
  fixture::ByteWriter out;
  fixture::WriteActionTables(out, tables, version);
  SetGameFileVersion(version);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  // LoadAll returns nothing; tests reach the loaded Actions through the module map.
  Action::LoadAll(stream);
  EXPECT_EQ(tvkRWtell(stream), int(out.Size()));
  tvkRWclose(stream);
}

void ActionTest::DeleteAllActions() {
  // Deletes each Action in the map whatever its reference count, unlike ActorEditTest's TearDown,
  // which skips referenced ones.
  Action::ForEachAction(Action::GetActionMap(), [](Action* action) { delete action; });
}

}  // namespace action_test
