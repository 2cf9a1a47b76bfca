// Editing an event table: parent names that would cycle, records added,
// refiled and removed with their table entries and key-map places, blocks
// deleted, script error reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/actors/ActionTestSupport.h"

using action_test::ActionTest;
using action_test::ScriptRecord;
using fixture::ActionRecordBuilder;
using fixture::ActionTable;

namespace {

ActionTable Table(const char* name, const char* parent, std::vector<fixture::Bytes> records = {}) {
  ActionTable t;
  t.name = name;
  t.parentName = parent;
  t.records = std::move(records);
  return t;
}

Action* Find(const char* name) { return *Action::GetActionMap().Find(name); }

// Parents are set up as c to b to a, with a having no parent; every refusal below has to leave a's
// parent name unchanged.
TEST_F(ActionTest, ParentNamesThatWouldCycleAreRefused) {
  LoadTables({Table("a", ""), Table("b", "a"), Table("c", "b")});
  Action* a = Find("a");
  EXPECT_FALSE(a->SetParentName(tvkString("a")));
  EXPECT_FALSE(a->SetParentName(tvkString("c")));  // c -> b -> a
  // An unknown parent name is refused as well, not just a self-reference or a cycle.
  EXPECT_FALSE(a->SetParentName(tvkString("nobody")));
  EXPECT_EQ(a->GetParentName().length, 0);
  // c may skip b and point straight at a, because a has no parent, so the new link closes no loop.
  EXPECT_TRUE(Find("c")->SetParentName(tvkString("a")));
  // An empty name is accepted and detaches c from any parent.
  EXPECT_TRUE(Find("c")->SetParentName(tvkString("")));
  // The three results show that the second name's chain, itself included, is walked looking for
  // the first name: c now has no parent, so it avoids a; b's chain reaches a; b's chain starts at
  // b.
  EXPECT_TRUE(Action::ParentChainAvoids(tvkString("a"), tvkString("c")));
  EXPECT_FALSE(Action::ParentChainAvoids(tvkString("a"), tvkString("b")));
  EXPECT_FALSE(Action::ParentChainAvoids(tvkString("b"), tvkString("b")));
}

TEST_F(ActionTest, AddsRefilesAndRemovesRecordsWithTheirEntries) {
  // Built directly rather than loaded, so its records come only from AddNewAction.
  Action* action = new Action(tvkString("hero"));
  stEvent key;
  key.Clear();
  key.kind = kEventKeyDown;
  key.keyCode = 97;
  // The event set here, key down 97 with the conditional flag off, is what the next AddNewAction
  // files the record under.
  Action::SetEditingEvent(key, false);
  // A null edited record makes AddNewAction create a fresh record rather than reuse one.
  Action::SetEditedRecord(nullptr);
  stAction* record = action->AddNewAction("Event Actor", kActionDestroyActor, nullptr);
  EXPECT_EQ(action->GetRecordCount(), 1);
  EXPECT_STREQ(record->target, "Event Actor");
  // Filing a key-down record also enters the table's name in the global key-down map.
  EXPECT_EQ(*Action::GetKeyDownActions().Find("hero"), action);
  EXPECT_EQ(Action::GetEditedRecord(), nullptr);

  // Editing it again moves it to its new event's list.
  stEvent timer;
  // Timer event "tick", with the conditional flag on, for the refile below.
  timer.Clear();
  timer.kind = kEventTimer;
  strcpy(timer.name, "tick");
  Action::SetEditingEvent(timer, true);
  Action::SetEditedRecord(record);
  // GetKeyDownTable returns a const view, so the cast is needed to hand the list holding the
  // record to AddNewAction as its old place.
  Action::RecordList* previous = const_cast<Action::RecordList*>(action->GetKeyDownTable().Find(97));
  // With an edited record set, AddNewAction returns that same record instead of a new one, so the
  // count stays 1.
  EXPECT_EQ(action->AddNewAction("", kActionDestroyTimer, previous), record);
  EXPECT_EQ(action->GetRecordCount(), 1);
  // An empty target leaves the record's earlier target in place.
  EXPECT_STREQ(record->target, "Event Actor");
  EXPECT_EQ(record->conditional, 1);
  // The key-down list the record left is now empty.
  EXPECT_EQ(previous->Count(), 0);
  ASSERT_NE(action->GetTimerTable().Find("tick"), nullptr);

  // The second removal finds nothing and returns false.
  EXPECT_TRUE(action->RemoveAction(record));
  EXPECT_FALSE(action->RemoveAction(record));
  EXPECT_EQ(action->GetRecordCount(), 0);
  EXPECT_EQ(action->GetFirstRecord(), nullptr);
  // Removing the timer entry's last record removes the "tick" entry itself.
  EXPECT_EQ(action->GetTimerTable().Find("tick"), nullptr);
  // RemoveAction only unlinks the record, so the test deletes it.
  delete record;
}

// Two key-up records under different keys show that the name leaves the key-up map only when the
// last key record goes.
TEST_F(ActionTest, RemovingTheLastKeyRecordLeavesTheKeyMap) {
  LoadTables({Table("hero", "", {ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(97).Data(),
                                 ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(98).Data()})});
  Action* hero = Find("hero");
  stAction* first = hero->GetFirstRecord();
  stAction* second = first->next;
  EXPECT_TRUE(hero->RemoveAction(first));
  EXPECT_NE(Action::GetKeyUpActions().Find("hero"), nullptr);
  EXPECT_TRUE(hero->RemoveAction(second));
  EXPECT_EQ(Action::GetKeyUpActions().Find("hero"), nullptr);
  EXPECT_EQ(hero->GetKeyUpTable().numItems, 0);
  // Removed records stay owned by the test.
  delete first;
  delete second;
}

// The conditional record heads a block, followed by two records flagged as inside it and one
// record after it that is not flagged.
TEST_F(ActionTest, DeletingABlockTakesItsFlaggedRecordsAlong) {
  auto flagged = [](const char* script, bool flag) {
    return ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName(script).InConditionalBlock(flag).Data();
  };
  LoadTables({Table("hero", "", {ActionRecordBuilder(kActionConditionalAction, kEventDrawActor).ScriptName("c").Data(),
                                 flagged("r1", true), flagged("r2", true), flagged("after", false)})});
  Action* hero = Find("hero");
  // Deleting from the conditional takes it and the flagged records after it, stopping at the first
  // unflagged one, so four records become one.
  hero->DeleteActionBlock(hero->GetFirstRecord());
  EXPECT_EQ(hero->GetRecordCount(), 1);
  ASSERT_NE(hero->GetFirstRecord(), nullptr);
  EXPECT_STREQ(hero->GetFirstRecord()->params.script.name, "after");
  EXPECT_EQ(hero->GetFirstRecord()->next, nullptr);
}

// Compile hook: only "bad" yields an "Error" line; "warned" yields only a warning. The bool
// argument is ignored.
const char* CompileMessages(const char* name, bool) {
  if (strcmp(name, "bad") == 0) return "Error line 3: undeclared x\n";
  if (strcmp(name, "warned") == 0) return "Warning line 1: unused\n";
  return "";
}

TEST_F(ActionTest, ReportsTheScriptRecordsThatDoNotCompile) {
  LoadTables({Table("hero", "", {ActionRecordBuilder(kActionScriptEditor, kEventTimer).EventName("tick").ScriptName("bad").Data(),
                                 ScriptRecord(kEventDrawActor, "warned"),
                                 ActionRecordBuilder(kActionConditionalAction, kEventCreateActor).ScriptName("bad").Data()})});
  EXPECT_STREQ(Find("hero")->GetScriptErrors(false).GetCharBuf(), "");  // no compiler: nothing to report
  ActionScriptHooks hooks = action_test::RecordingHooks();
  hooks.compileMessages = CompileMessages;
  ScopedActionScriptHooks scoped(hooks);
  // Only records whose messages contain an error are listed, one per line, as actor, event (with
  // its name when it has one) and action kind. The warning-only "warned" record is absent, and the
  // conditional naming "bad" is reported too.
  EXPECT_STREQ(Find("hero")->GetScriptErrors(true).GetCharBuf(),
               "hero: Timer (tick) -> Script Editor\nhero: Create Actor -> Conditional Action\n");
}

}  // namespace
