// Event handling over loaded tables, observed through the script seam: list
// and category fallback to the parent, no-repeat keys, stamps, conditional
// blocks and the seam itself. Events here have no actor (the actor-side
// rules are tested with actors).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/actors/ActionTestSupport.h"

using action_test::ActionTest;
using action_test::Log;
using action_test::ScriptRecord;
using fixture::ActionRecordBuilder;
using fixture::ActionTable;
using fixture::Bytes;
using Names = std::vector<std::string>;

namespace {

ActionTable Table(const char* name, const char* parent, std::vector<Bytes> records) {
  ActionTable t;
  t.name = name;
  t.parentName = parent;
  t.records = std::move(records);
  return t;
}

Action* Find(const char* name) {
  Action** found = Action::GetActionMap().Find(name);
  return found ? *found : nullptr;
}

Bytes KeyRecord(int32_t eventKind, int32_t key, const std::string& script, bool noRepeat = false) {
  return ActionRecordBuilder(kActionScriptEditor, eventKind).Key(key, noRepeat).ScriptName(script).Data();
}

// kid has its own mouse-leave records, so they run in load order and dad's d1 does not; heir's
// only record is for mouse-enter, so its mouse-leave list is empty and dad's list runs instead.
TEST_F(ActionTest, PlainListsFallBackOnlyWhenTheirOwnListIsEmpty) {
  LoadTables({Table("dad", "", {ScriptRecord(kEventMouseLeave, "d1")}),
              Table("kid", "dad", {ScriptRecord(kEventMouseLeave, "k1"), ScriptRecord(kEventMouseLeave, "k2")}),
              Table("heir", "dad", {ScriptRecord(kEventMouseEnter, "h1")})});
  Find("kid")->HandleMouseLeave(nullptr);
  EXPECT_EQ(Log().names, Names({"k1", "k2"}));
  // The log keeps every name run since setup, so it is emptied before each call that is checked on
  // its own.
  Log().names.clear();
  Find("heir")->HandleMouseLeave(nullptr);
  EXPECT_EQ(Log().names, Names({"d1"}));
}

// Fallback is decided per key category: kid has a 97 entry but no any-key entry, so key 97 runs
// k97 and then dad's dAny. Key 98 matches nothing in kid, so only dAny runs.
TEST_F(ActionTest, CategoriesFallBackPerCategory) {
  LoadTables({Table("dad", "", {KeyRecord(kEventKeyUp, 97, "d97"), KeyRecord(kEventKeyUp, kKeyListAny, "dAny")}),
              Table("kid", "dad", {KeyRecord(kEventKeyUp, 97, "k97")})});
  Find("kid")->HandleKeyUp(nullptr, 97);
  EXPECT_EQ(Log().names, Names({"k97", "dAny"}));
  Log().names.clear();
  Find("kid")->HandleKeyUp(nullptr, 98);
  EXPECT_EQ(Log().names, Names({"dAny"}));
}

// Index 0 is the press and runs every entry. Indexes 1 and 2 are repeats, where entries built with
// noRepeat are skipped and only "each" runs.
TEST_F(ActionTest, NoRepeatKeysRunAtThePressOnly) {
  LoadTables({Table("hero", "", {KeyRecord(kEventKeyDown, 97, "once", true), KeyRecord(kEventKeyDown, 97, "each"),
                                 KeyRecord(kEventKeyDown, kKeyListAny, "anyOnce", true)})});
  struct Case {
    int repeatIndex;
    Names ran;
  } cases[] = {{0, {"once", "each", "anyOnce"}}, {1, {"each"}}, {2, {"each"}}};
  for (const Case& c : cases) {
    Log().names.clear();
    Find("hero")->HandleKeyDown(nullptr, 97, c.repeatIndex);
    EXPECT_EQ(Log().names, c.ran) << "repeat " << c.repeatIndex;
  }
}

TEST_F(ActionTest, AKeyEntryThatRunsKeepsTheParentsKeyEntryQuiet) {
  // The own entry clears the key bit: the parent's record of the key does
  // not run; when none of the own records passes, the parent's does.
  LoadTables({Table("dad", "", {KeyRecord(kEventKeyDown, 97, "d97")}),
              Table("kid", "dad", {KeyRecord(kEventKeyDown, 97, "k97", true)})});
  // At the press k97 runs and clears key 97, so dad's d97 stays quiet.
  Find("kid")->HandleKeyDown(nullptr, 97, 0);
  EXPECT_EQ(Log().names, Names({"k97"}));
  Log().names.clear();
  // At repeat 3 the no-repeat k97 does not pass, the key stays set, and dad's d97 runs.
  Find("kid")->HandleKeyDown(nullptr, 97, 3);
  EXPECT_EQ(Log().names, Names({"d97"}));
}

// Only button 1 answers true, because dad's record for it was built with the drag flag. Button 3
// runs kid's r but answers false. Button 2 has no record anywhere, so it runs nothing and answers
// false.
TEST_F(ActionTest, MouseButtonDownAnswersWhetherARecordAsksToDrag) {
  LoadTables({Table("dad", "", {ActionRecordBuilder(kActionScriptEditor, kEventMouseButtonDown).MouseButton(1, true).ScriptName("drag").Data()}),
              Table("kid", "dad", {ActionRecordBuilder(kActionScriptEditor, kEventMouseButtonDown).MouseButton(3).ScriptName("r").Data()})});
  EXPECT_TRUE(Find("kid")->HandleMouseButtonDown(nullptr, 5, 5, 1));
  EXPECT_FALSE(Find("kid")->HandleMouseButtonDown(nullptr, 5, 5, 3));
  EXPECT_FALSE(Find("kid")->HandleMouseButtonDown(nullptr, 5, 5, 2));
  EXPECT_EQ(Log().names, Names({"drag", "r"}));
}

// kid's table has no timer record, so the "tick" entry comes from dad.
TEST_F(ActionTest, TimersRunTheirNamesEntryAndAnswerTheStoredValue) {
  LoadTables({Table("dad", "", {ActionRecordBuilder(kActionScriptEditor, kEventTimer).EventName("tick").ScriptName("dTick").Data()}),
              Table("kid", "dad", {ScriptRecord(kEventDrawActor, "draw")})});
  Action* kid = Find("kid");
  // Timer ids are opaque keys to the Action.
  tvkTimerID held = reinterpret_cast<tvkTimerID>(0x40);
  stTimerEvent* timer = kid->GetTimersById().FindOrAdd(held);
  // The stored name must equal the record's EventName for the held id to reach dTick.
  strcpy(timer->name, "tick");
  // HandleTimer answers this stored value: 250 here.
  timer->keepRunning = 250;
  // An id never added to GetTimersById finds no timer, answers 0 and runs nothing.
  EXPECT_EQ(kid->HandleTimer(nullptr, reinterpret_cast<tvkTimerID>(0x80)), 0u);
  EXPECT_TRUE(Log().names.empty());
  EXPECT_EQ(kid->HandleTimer(nullptr, held), 250u);
  EXPECT_EQ(Log().names, Names({"dTick"}));
}

// Each handler call takes one stamp, even one with no matching records. Draw takes first and
// writes it into a and b, mouse-leave takes first+1 and writes nowhere, and mouse-enter takes
// first+2 and writes it into m.
TEST_F(ActionTest, EveryEventDrawsTheNextStampAndWritesItIntoItsRecords) {
  LoadTables({Table("hero", "", {ScriptRecord(kEventDrawActor, "a"), ScriptRecord(kEventDrawActor, "b"),
                                 ScriptRecord(kEventMouseEnter, "m")})});
  Action* hero = Find("hero");
  uint32_t first = Action::PeekNextStamp();
  hero->HandleDrawActor(nullptr);
  hero->HandleMouseLeave(nullptr);  // no records: still an event
  hero->HandleMouseEnter(nullptr);
  EXPECT_EQ(Action::PeekNextStamp(), first + 3);
  // Records are linked in load order: a, b, then m.
  stAction* a = hero->GetFirstRecord();
  EXPECT_EQ(a->stamp, first);
  EXPECT_EQ(a->next->stamp, first);
  EXPECT_EQ(a->next->next->stamp, first + 2);
}

TEST_F(ActionTest, ScriptActionsGoThroughTheSeamAndReportWhenNotRun) {
  LoadTables({Table("hero", "", {ScriptRecord(kEventDrawActor, "jump")})});
  stAction* record = Find("hero")->GetFirstRecord();
  // With the default hooks the script name is logged and Execute reports kRan.
  EXPECT_EQ(Action::Execute(record, nullptr, nullptr, false, false), ActionRun::kRan);
  EXPECT_EQ(Log().names, Names({"jump"}));
  // Empty hooks give the script no way to run, so the same record now reports kScriptNotRun.
  ScopedActionScriptHooks none(ActionScriptHooks{});
  EXPECT_EQ(Action::Execute(record, nullptr, nullptr, false, false), ActionRun::kScriptNotRun);
}

// The chain C1, R1 (flag 0), R2, R3 (flag 1), C2, R4 (flag 1): the block of
// C1 is R1..R3; R2..R4 never run from their own lists.
class ConditionalBlockTest : public ActionTest {
 protected:
  // Each chain is loaded as the single root table "hero".
  void LoadChain(std::vector<Bytes> records) { LoadTables({Table("hero", "", std::move(records))}); }
  // The flag marks the record as a member of an enclosing block; the event defaults to draw.
  static Bytes Conditional(const char* script, int32_t event = kEventDrawActor, bool flag = false) {
    return ActionRecordBuilder(kActionConditionalAction, event).ScriptName(script).InConditionalBlock(flag).Data();
  }
  static Bytes Member(const char* script, bool flag, int32_t event = kEventDrawActor) {
    return ActionRecordBuilder(kActionScriptEditor, event).ScriptName(script).InConditionalBlock(flag).Data();
  }
  // Sets the results the two condition scripts give, then runs one draw event. Conditions show in
  // the log as "?" plus their script name.
  Names RunDraw(int c1, int c2) {
    Log().conditions = {{"c1", c1}, {"c2", c2}};
    Log().names.clear();
    Find("hero")->HandleDrawActor(nullptr);
    return Log().names;
  }
};

// r1 uses event 99, so it can run only as part of c1's block. With c2 at 7, any nonzero result
// counts as holding, so r4 runs.
TEST_F(ConditionalBlockTest, RunsTheBlockOnlyWhenTheConditionHolds) {
  LoadChain({Conditional("c1"), Member("r1", false, 99), Member("r2", true), Member("r3", true),
             Conditional("c2"), Member("r4", true)});
  EXPECT_EQ(RunDraw(1, 0), Names({"?c1", "r1", "r2", "r3", "?c2"}));
  EXPECT_EQ(RunDraw(0, 0), Names({"?c1", "?c2"}));
  EXPECT_EQ(RunDraw(0, 7), Names({"?c1", "?c2", "r4"}));
}

// r1 has flag 0 but follows the condition, so it runs in c1's block and then again from the draw
// list, giving the second r1.
TEST_F(ConditionalBlockTest, AFlagZeroRecordAfterTheConditionRunsInTheBlockAndOnItsOwn) {
  LoadChain({Conditional("c1"), Member("r1", false), Member("r2", true)});
  EXPECT_EQ(RunDraw(1, 0), Names({"?c1", "r1", "r2", "r1"}));
}

// c2 carries flag 1 and event 99, so it is evaluated only inside c1's block, and r1 and r2 belong
// to its block. "after" has flag 0 and runs from the draw list whatever the conditions give.
TEST_F(ConditionalBlockTest, NestedBlocksRunTheirRecordsOnceAndOnlyWhenBothHold) {
  LoadChain({Conditional("c1"), Conditional("c2", 99, true), Member("r1", true), Member("r2", true),
             Member("after", false)});
  EXPECT_EQ(RunDraw(1, 1), Names({"?c1", "?c2", "r1", "r2", "after"}));
  EXPECT_EQ(RunDraw(1, 0), Names({"?c1", "?c2", "after"}));
  EXPECT_EQ(RunDraw(0, 1), Names({"?c1", "after"}));
}

TEST_F(ConditionalBlockTest, AMissingConditionScriptRunsNothing) {
  LoadChain({Conditional("nowhere"), Member("r1", false, 99), Member("r2", true, 99)});
  // Start from an empty log so any block member that ran would show.
  Log().names.clear();
  stAction* c = Find("hero")->GetFirstRecord();
  // An unknown condition script reports kScriptNotRun, and no member of its block runs.
  EXPECT_EQ(Action::Execute(c, nullptr, nullptr, false, false), ActionRun::kScriptNotRun);
  EXPECT_TRUE(Log().names.empty());
}

}  // namespace
