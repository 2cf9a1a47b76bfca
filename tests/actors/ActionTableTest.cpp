// Event tables read from fixture bytes: the version gates of the Action
// record, where each record is filed, refusals, parent chains from data
// (cycles included), sharing, and walks of the module maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/tvkLog.h"
#include "tests/actors/ActionTestSupport.h"

using action_test::ActionTest;
using action_test::Log;
using action_test::ScriptRecord;
using fixture::ActionRecordBuilder;
using fixture::ActionTable;

namespace {

TEST_F(ActionTest, ReadsTheActionRecordAtEveryVersionGate) {
  struct Case {
    uint32_t version;
    // parentStored and outOfViewStored say whether that version reads the parent name (41 on) and
    // the out-of-view flag (28 on); form varies independently of the version.
    bool parentStored, outOfViewStored;
    fixture::RecordForm form;
  } cases[] = {
      {10, false, false, fixture::RecordForm::kRaw},       {16, false, false, fixture::RecordForm::kRaw},
      {17, false, false, fixture::RecordForm::kCompressed}, {19, false, false, fixture::RecordForm::kCompressed},
      {27, false, false, fixture::RecordForm::kCompressed}, {28, false, true, fixture::RecordForm::kRaw},
      {40, false, true, fixture::RecordForm::kCompressed},  {41, true, true, fixture::RecordForm::kCompressed},
      {60, true, true, fixture::RecordForm::kRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version);
    ActionTable table;
    table.name = "hero";
    table.parentName = "base";
    table.outOfView = true;
    table.form = c.form;
    table.records = {ScriptRecord(kEventDrawActor, "d1"), ScriptRecord(kEventMouseEnter, "m1")};
    // Each case lays the table's bytes for its version and reads them back with that version.
    Action* action = LoadTable(table, c.version);
    EXPECT_STREQ(action->GetName().charBuf, "hero");
    EXPECT_EQ(action->GetParentName() == "base", c.parentStored);
    EXPECT_EQ(action->GetOutOfViewFlag(), c.outOfViewStored);
    EXPECT_EQ(action->GetRecordCount(), 2);
    ASSERT_NE(action->GetFirstRecord(), nullptr);
    EXPECT_STREQ(action->GetFirstRecord()->params.script.name, "d1");
    ASSERT_NE(action->GetFirstRecord()->next, nullptr);
    EXPECT_STREQ(action->GetFirstRecord()->next->params.script.name, "m1");
    // Guards the deref: the map must hold "hero" and point at this action.
    EXPECT_EQ(Action::GetActionMap().Find("hero") ? *Action::GetActionMap().Find("hero") : nullptr, action);
    // Clears the maps so the next case loads "hero" afresh.
    DeleteAllActions();
  }
}

TEST_F(ActionTest, FilesEveryRecordUnderItsEvent) {
  ActionTable table;
  table.name = "hero";
  table.records = {
      ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(97).ScriptName("k").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(kKeyListAny).ScriptName("u").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).ScriptName("p").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("walk").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventCollision).Collision("wall", 0, false).Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventCollisionFinish).EventName("wall").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventTimer).EventName("tick").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventActivationEvent).EventName("All Actors").Data(),
      ActionRecordBuilder(kActionScriptEditor, kEventMouseButtonDown).MouseButton(3).Data(),
      ActionRecordBuilder(kActionScriptEditor, 5).Data(),
  };
  // Each record is filed under the table chosen by its event kind.
  Action* action = LoadTable(table);
  EXPECT_EQ(action->GetRecordCount(), 10);
  EXPECT_NE(action->GetKeyDownTable().Find(97), nullptr);
  EXPECT_NE(action->GetKeyUpTable().Find(kKeyListAny), nullptr);
  EXPECT_EQ(*Action::GetKeyDownActions().Find("hero"), action);
  // Key records also enter the table's name in the global key-down and key-up maps.
  EXPECT_EQ(*Action::GetKeyUpActions().Find("hero"), action);
  // A Path Finish record without a path name answers to any path.
  EXPECT_NE(action->GetPathFinishTable().Find(kAnyPathKey), nullptr);
  // The third record, the Path Finish one, is given the event name "Any Path" as it is filed.
  EXPECT_STREQ(action->GetFirstRecord()->next->next->event.name, "Any Path");
  EXPECT_NE(action->GetAnimationFinishTable().Find("walk"), nullptr);
  EXPECT_NE(action->GetTimerTable().Find("tick"), nullptr);
  EXPECT_NE(action->GetActivationTable().Find(kAllActorsKey), nullptr);
  // Collision and Collision Finish share the name count.
  ASSERT_NE(action->GetCollisionNames().Find("wall"), nullptr);
  // Collision and Collision Finish under "wall" give a count of 2.
  EXPECT_EQ(*action->GetCollisionNames().Find("wall"), 2);
  // "wall" is not the any-actor name, so the flag stays off.
  EXPECT_FALSE(action->HasAnyActorCollision());
  EXPECT_TRUE(action->HasMouseButtonDown(false));
  EXPECT_FALSE(action->HasMouseButtonUp(true));
  EXPECT_FALSE(action->HasDrawActor(true));  // kind 5 is in the chain only

  // Refiling a record from the list that holds it keeps it there once; from
  // another list it moves.
  stAction* timerRecord = action->GetTimerTable().Find("tick")->Front();
  Action::RecordList* timerList = const_cast<Action::RecordList*>(action->GetTimerTable().Find("tick"));
  // Refiling into the list that already holds the record leaves it there once.
  action->AddAction(timerRecord, timerList);
  EXPECT_EQ(timerList->Count(), 1);
  timerRecord->event.kind = kEventMoveFinish;
  // After the kind changes, the old list loses the record and it is filed under move finish.
  action->AddAction(timerRecord, timerList);
  EXPECT_EQ(timerList->Count(), 0);
  EXPECT_TRUE(action->HasMoveFinish(false));
}

TEST_F(ActionTest, AnyActorCollisionsSetTheFlag) {
  ActionTable table;
  table.name = "hero";
  table.records = {ActionRecordBuilder(kActionScriptEditor, kEventCollisionFinish).EventName("Any Actor").Data()};
  EXPECT_TRUE(LoadTable(table)->HasAnyActorCollision());
}

TEST_F(ActionTest, RefusesACountBeyondTheRecordsPresent) {
  ActionTable table;
  table.name = "hero";
  table.records = {ScriptRecord(kEventDrawActor, "a")};
  table.countOverride = 40000;
  fixture::ByteWriter out;
  // The stored count is 40000 but only one record follows.
  fixture::WriteActionTable(out, table, 50);
  // Set to the same version the writer laid the bytes for.
  SetGameFileVersion(50);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  tvkLogCapture log;
  Action* action = new Action;
  EXPECT_FALSE(action->Load(stream));
  tvkRWclose(stream);
  // Load fails, but the record read before the shortfall is kept, with one warning.
  EXPECT_TRUE(action->HasDrawActor(false));
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "ACTION"), 1u);
}

// A name or parent name whose stored count runs past the end of the data
// leaves nothing to read the records from: the table is refused whole, said
// once, and takes no name in the map (the parent name used to read as
// empty, the count then as 0, and the table stood there empty, unsaid).
TEST_F(ActionTest, ANameRunningPastTheEndRefusesTheWholeTable) {
  const struct {
    const char* what;
    ActionTable::CutName cut;
    const char* soughtAs;
    const char* warning;
  } cases[] = {
      {"the parent name", ActionTable::CutName::kParentName, "",
       "actions of \"ball\": its parent name runs past the end of the game data; the table refused"},
      {"the name, looked for as ball", ActionTable::CutName::kName, "ball",
       "actions of \"ball\": its name runs past the end of the game data; the table refused"},
      {"the name, looked for under no name", ActionTable::CutName::kName, "",
       "an action table: its name runs past the end of the game data; the table refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActionTable table;
    table.name = "ball";
    table.parentName = "wall";
    table.records = {ScriptRecord(kEventDrawActor, "a")};
    table.cut = c.cut;
    fixture::ByteWriter out;
    fixture::WriteActionTable(out, table, 50);
    SetGameFileVersion(50);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    tvkLogCapture log;
    Action* action = new Action;
    // The sought name decides how the warning names the table: "ball" even when the name itself is
    // cut, or a generic wording when empty.
    action->SetSoughtAs(tvkString(c.soughtAs));
    EXPECT_FALSE(action->Load(stream));
    tvkRWclose(stream);
    EXPECT_TRUE(action->RefusedWhole());
    EXPECT_TRUE(action->FoundDamaged());
    EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
    EXPECT_TRUE(log.Contains("ACTION", c.warning));
    // Nothing was entered in the map, so the test deletes the action itself.
    EXPECT_EQ(Action::GetActionMap().numItems, 0u);
    EXPECT_FALSE(action->HasDrawActor(true));
    delete action;
  }
}

TEST_F(ActionTest, ACutRecordEndsTheTableWithOneWarning) {
  ActionTable table;
  table.name = "hero";
  table.records = {ScriptRecord(kEventDrawActor, "a"), ScriptRecord(kEventMouseEnter, "b")};
  fixture::ByteWriter out;
  fixture::WriteActionTable(out, table, 30);
  // Dropping the last 6 bytes cuts into the second record.
  fixture::Bytes cut(out.Data().begin(), out.Data().end() - 6);
  SetGameFileVersion(30);
  tvkRWops* stream = tvkRWFromConstMem(cut.data(), int(cut.size()));
  tvkLogCapture log;
  Action* action = new Action;
  EXPECT_FALSE(action->Load(stream));
  tvkRWclose(stream);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
  EXPECT_TRUE(action->HasDrawActor(false));
  // The first record is kept, the cut one is not, and only one warning is logged.
  EXPECT_FALSE(action->HasMouseEnter(false));
}

TEST_F(ActionTest, ParentCyclesFromDataAreCutWithAWarning) {
  auto table = [](const char* name, const char* parent, bool keys) {
    ActionTable t;
    t.name = name;
    t.parentName = parent;
    if (keys) t.records = {ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(97).ScriptName(name).Data()};
    return t;
  };
  tvkLogCapture log;
  // a <-> b, c its own parent, d inherits from a, e from d.
  LoadTables({table("a", "b", false), table("b", "a", false), table("c", "c", false), table("d", "a", false),
              table("e", "d", true)});
  // One warning for the a-b loop and one for c, which names itself; d and e form no cycle.
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "ACTION"), 2u);
  EXPECT_TRUE(log.Contains("ACTION", "cycle"));
  Action* a = *Action::GetActionMap().Find("a");
  Action* b = *Action::GetActionMap().Find("b");
  Action* c = *Action::GetActionMap().Find("c");
  Action* d = *Action::GetActionMap().Find("d");
  // One link of the a-b pair is cut; the chains end.
  EXPECT_TRUE(a->GetParent() == nullptr || b->GetParent() == nullptr);
  EXPECT_EQ(c->GetParent(), nullptr);
  // d has no key records and its chain through a holds none, so nothing answers key 97.
  EXPECT_FALSE(d->HasKeyDown(true));
  EXPECT_FALSE(d->HasAnyActorCollision());
  // e's key script is not inherited upward by d, so the run log stays empty.
  d->HandleKeyDown(nullptr, 97, 0);
  EXPECT_TRUE(Log().names.empty());
}

TEST_F(ActionTest, ReleasingTheLastReferenceDeletesTheActionAndItsNames) {
  ActionTable table;
  table.name = "hero";
  table.records = {ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(97).Data(),
                   ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(97).Data()};
  Action* action = LoadTable(table);
  // Two retains, so the first release keeps the action and the second deletes it.
  action->Retain();
  action->Retain();
  EXPECT_EQ(action->GetReferenceCount(), 2);
  action->Release();
  EXPECT_NE(Action::GetActionMap().Find("hero"), nullptr);
  action->Release();
  EXPECT_EQ(Action::GetActionMap().Find("hero"), nullptr);
  // Deletion also removes the name from the key-down and key-up maps.
  EXPECT_EQ(Action::GetKeyDownActions().Find("hero"), nullptr);
  EXPECT_EQ(Action::GetKeyUpActions().Find("hero"), nullptr);

  // A release without a reference is refused, not counted below zero.
  Action* unclaimed = new Action(tvkString("ghost"));
  tvkLogCapture log;
  unclaimed->Release();
  EXPECT_EQ(log.Count(TVK_LOG_ERROR, "ACTION"), 1u);
  EXPECT_EQ(unclaimed->GetReferenceCount(), 0);
  // The refused release leaves the action alive and mapped.
  EXPECT_NE(Action::GetActionMap().Find("ghost"), nullptr);
}

TEST_F(ActionTest, DeletingAReplacedActionKeepsItsSuccessorMapped) {
  Action* first = new Action(tvkString("hero"));
  // The second action takes over the "hero" entry.
  Action* second = new Action(tvkString("hero"));
  // Deleting the replaced first action must not remove the entry that now names second.
  delete first;
  ASSERT_NE(Action::GetActionMap().Find("hero"), nullptr);
  EXPECT_EQ(*Action::GetActionMap().Find("hero"), second);
}

TEST_F(ActionTest, WalksOverTheMapAsItStoodWhileActionsAreAdded) {
  std::set<std::string> names;
  // 50 actions named n0 to n49.
  for (int i = 0; i < 50; ++i) new Action(tvkString(("n" + std::to_string(i)).c_str()));
  int added = 0;
  std::multiset<std::string> visited;
  Action::ForEachAction(Action::GetActionMap(), [&](Action* action) {
    visited.insert(action->GetName().charBuf);
    // Enough additions to grow the map several times during the walk.
    for (int k = 0; k < 10; ++k) new Action(tvkString(("added" + std::to_string(added++)).c_str()));
  });
  // The walk visits only the 50 present when it began, each once, while 500 are added.
  EXPECT_EQ(visited.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(visited.count("n" + std::to_string(i)), 1u);
  // Removals during a walk: an Action deleted before its turn is skipped.
  visited.clear();
  // Over all 550, deleting n7 from another action's visit.
  Action::ForEachAction(Action::GetActionMap(), [&](Action* action) {
    visited.insert(action->GetName().charBuf);
    Action** other = Action::GetActionMap().Find("n7");
    // If n7's own turn comes first, it is spared then and deleted on the next visit.
    if (other && *other != action) delete *other;
  });
  EXPECT_LE(visited.count("n7"), 1u);
  // All 549 other actions are visited once; n7 adds one only if its turn came before its deletion.
  EXPECT_EQ(visited.size(), 549u + visited.count("n7"));
}

}  // namespace

namespace {

// Shared by the hooks and the test, cleared at the test's start.
std::vector<std::string> loadedOnDemand, removedScripts;
// A marker pointer that record fields are compared against.
Script* const kCompiled = reinterpret_cast<Script*>(0x1000);

// "ready" is found at once; any other name only once LoadOnDemand has listed it.
Script* FindCompiled(const char* name) {
  return std::string(name) == "ready" || std::find(loadedOnDemand.begin(), loadedOnDemand.end(), name) != loadedOnDemand.end()
             ? kCompiled
             : nullptr;
}
void LoadOnDemand(const char* name) {
  // "missing" never loads, so FindCompiled keeps returning null for it.
  if (std::string(name) != "missing") loadedOnDemand.push_back(name);
}
void RemoveScript(const char* name) { removedScripts.push_back(name); }

TEST_F(ActionTest, ScriptRecordsFindTheirScriptsLoadingThemOnDemand) {
  loadedOnDemand.clear();
  removedScripts.clear();
  ActionScriptHooks hooks = action_test::RecordingHooks();
  hooks.findScript = FindCompiled;
  hooks.loadScriptOnDemand = LoadOnDemand;
  hooks.removeScript = RemoveScript;
  ScopedActionScriptHooks scoped(hooks);
  ActionTable table;
  table.name = "hero";
  table.records = {ScriptRecord(kEventDrawActor, "ready"), ScriptRecord(kEventDrawActor, "lazy"),
                   ScriptRecord(kEventDrawActor, "missing"),
                   ActionRecordBuilder(kActionConditionalAction, kEventDrawActor).ScriptName("cond").Data(),
                   ActionRecordBuilder(kActionDestroyActor, kEventDrawActor).Data()};
  Action* action = LoadTable(table);
  // Only names not found at first are loaded on demand, in record order, the conditional's
  // included; the destroy record asks for none.
  EXPECT_EQ(loadedOnDemand, std::vector<std::string>({"lazy", "cond"}));
  stAction* r = action->GetFirstRecord();
  EXPECT_EQ(r->script, kCompiled);
  EXPECT_EQ(r->next->script, kCompiled);
  EXPECT_EQ(r->next->next->script, nullptr);
  EXPECT_EQ(r->next->next->next->script, nullptr);  // conditions keep no pointer
  // Resolving again follows what the controller holds now.
  loadedOnDemand.clear();
  // With the list cleared, resolving gives "lazy" null: this pass does not load on demand.
  Action::ResolveScriptActions();
  EXPECT_EQ(r->next->script, nullptr);
  EXPECT_EQ(r->script, kCompiled);
  // Outside play the Action's scripts go with it.
  delete action;
  // Deleting outside play removes each script name the records held, in record order, found or
  // not.
  EXPECT_EQ(removedScripts, std::vector<std::string>({"ready", "lazy", "missing", "cond"}));
}

// The Action record's own bytes, laid by hand, at the gates of its header.
TEST_F(ActionTest, FixtureWriterLaysTheActionHeaderByVersion) {
  ActionTable table;
  table.name = "ab";
  table.parentName = "p";
  table.outOfView = true;
  table.form = fixture::RecordForm::kRaw;
  // One raw 2-byte record.
  table.recordSize = 2;
  table.records = {fixture::Bytes{0x21, 0x00}};
  struct Case {
    uint32_t version;
    fixture::Bytes bytes;
  } cases[] = {
      // name "ab" (old narrow layout, scrambled: 0x61^0xA7, 0x62^0xC6), count 1, size 2, the record
      {10, {0x02, 0x00, 0xC6, 0xA4, 0x01, 0x00, 0x02, 0x00, 0x21, 0x00, 0x00}},
      // stored size 0 before the raw record; the out-of-view byte from 28
      {28, {0x02, 0x00, 0x00, 0xC6, 0xA4, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x21, 0x00, 0x00}},
      // the parent name from 41 ("p": 0x70^0xA7)
      {41, {0x02, 0x00, 0x00, 0xC6, 0xA4, 0x01, 0x00, 0x00, 0xD7, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x21, 0x00,
            0x00}},
  };
  // Each version's bytes must match the hand-laid sequence exactly.
  for (const Case& c : cases) {
    fixture::ByteWriter out;
    fixture::WriteActionTable(out, table, c.version);
    EXPECT_EQ(out.Data(), c.bytes) << "version " << c.version;
  }
}

}  // namespace
