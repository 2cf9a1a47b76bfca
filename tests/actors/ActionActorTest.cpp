// Event tables with real actors around them: sharing and reference counts,
// loading by name from the game stream with inherited key maps, the parent
// reference given back on deletion, the actor-side category handlers (path
// and animation finish, key combinations, activation senders), deferral to
// the pending list, and the actors the script seam is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Path.h"
#include "actors/stActorVars.h"
#include "platform/tvkLog.h"
#include "tests/actors/ActionTestSupport.h"
#include "tests/actors/ActorTestFixture.h"

using action_test::Log;
using action_test::ScriptRecord;
using fixture::ActionRecordBuilder;
using fixture::ActionTable;
using fixture::Bytes;
using Names = std::vector<std::string>;

namespace {

class ActionActorTest : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    savedVersion_ = GetGameFileVersion();
    SetStringsScrambled(true);
    SetStreamStringPrefixed(true);
    Log() = action_test::ScriptLog();
    hooks_ = new ScopedActionScriptHooks(action_test::RecordingHooks());
  }
  void TearDown() override {
    ForgetTables();
    delete hooks_;
    SetGameFileVersion(savedVersion_);
    SetStringsScrambled(false);
    SetStreamStringPrefixed(false);
    ActorTestFixture::TearDown();
  }

  // The actors, the Actions, the game stream and its index go.
  void ForgetTables() {
    DeleteAllActors();
    Action::ReleaseDamagedActions();
    Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
      if (action->GetReferenceCount() == 0) delete action;
    });
    if (controller->gameStream) tvkRWclose(controller->gameStream);
    controller->gameStream = nullptr;
    controller->actionOffsets.Clear();
  }

  // Puts the tables into a game stream held by the controller, each at an
  // offset of the action index under its index names (its own name when it
  // has none).
  void StoreTables(const std::vector<ActionTable>& tables, uint32_t version = 50) {
    SetGameFileVersion(version);
    fixture::ByteWriter out;
    out.Fill(0xAB, 16);  // offset 0 means "no record"
    for (const ActionTable& table : tables) {
      std::vector<std::string> names = table.indexNames;
      if (names.empty()) names.push_back(table.name);
      for (const std::string& name : names)
        controller->actionOffsets.Add(tvkString(name.c_str()), unsigned(out.Size()));
      fixture::WriteActionTable(out, table, version);
    }
    streamBytes_ = out.Data();
    controller->gameStream = tvkRWFromConstMem(streamBytes_.data(), int(streamBytes_.size()));
  }

  // An Action of records made in memory, named, unclaimed.
  Action* MakeAction(const char* name, const char* parent, std::vector<Bytes> records) {
    ActionTable table;
    table.name = name;
    table.parentName = parent;
    table.records = std::move(records);
    fixture::ByteWriter out;
    fixture::WriteActionTable(out, table, 50);
    SetGameFileVersion(50);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    Action* action = new Action;
    action->Load(stream);
    tvkRWclose(stream);
    return action;
  }

  Actor* ActorWithAction(const char* name) {
    Actor* actor = Running(name);
    actor->GetAction(true);
    return actor;
  }

  uint32_t savedVersion_ = 0;
  Bytes streamBytes_;
  ScopedActionScriptHooks* hooks_ = nullptr;
};

Bytes KeyRecord(int32_t key, const std::string& script, std::vector<uint16_t> list = {}) {
  return ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(key, false, list).ScriptName(script).Data();
}

TEST_F(ActionActorTest, ActorsOfANameShareOneActionUntilTheLastGoes) {
  MakeAction("hero", "", {KeyRecord(97, "k"), ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(97).Data()});
  Actor* first = Running("hero");
  Actor* second = Running("hero");
  Action* action = first->GetAction(false);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(second->GetAction(), action);  // handed to the other actor of the name
  EXPECT_EQ(action->GetReferenceCount(), 2);
  delete first;
  EXPECT_EQ(action->GetReferenceCount(), 1);
  EXPECT_NE(Action::GetActionMap().Find("hero"), nullptr);
  delete second;
  EXPECT_EQ(Action::GetActionMap().Find("hero"), nullptr);
  EXPECT_EQ(Action::GetKeyDownActions().Find("hero"), nullptr);
  EXPECT_EQ(Action::GetKeyUpActions().Find("hero"), nullptr);
}

// The Action found for one actor goes to every live actor of the name that
// has none: ones made before it, ones that gave theirs back, and not to
// actors of other names; once all have it, later look-ups change nothing.
TEST_F(ActionActorTest, FoundActionGoesToEveryActorOfTheNameWithoutOne) {
  Actor* early = Running("hero");
  Actor* other = Running("villain");
  Actor* first = ActorWithAction("hero");
  Action* action = first->GetAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(early->GetAction(), action);
  EXPECT_EQ(other->GetAction(), nullptr);
  EXPECT_EQ(action->GetReferenceCount(), 2);

  // An actor that gave its Action back gets it again from a later look-up.
  early->SetAction(nullptr);
  EXPECT_EQ(action->GetReferenceCount(), 1);
  Actor* later = ActorWithAction("hero");
  EXPECT_EQ(later->GetAction(), action);
  EXPECT_EQ(early->GetAction(), action);
  EXPECT_EQ(action->GetReferenceCount(), 3);

  // An actor deleted without an Action leaves nothing owed behind.
  Actor* bare = Running("hero");
  bare->SetAction(nullptr);
  delete bare;
  Actor* last = ActorWithAction("hero");
  EXPECT_EQ(last->GetAction(), action);
  EXPECT_EQ(action->GetReferenceCount(), 4);
  EXPECT_EQ(other->GetAction(), nullptr);

  // Many actors of the name: each holds exactly one reference.
  std::vector<Actor*> many;
  for (int i = 0; i < 50; ++i) many.push_back(ActorWithAction("hero"));
  EXPECT_EQ(action->GetReferenceCount(), 54);
  many[10]->SetAction(nullptr);
  many[40]->SetAction(nullptr);
  ActorWithAction("hero");
  EXPECT_EQ(many[10]->GetAction(), action);
  EXPECT_EQ(many[40]->GetAction(), action);
  EXPECT_EQ(action->GetReferenceCount(), 55);
}

TEST_F(ActionActorTest, LoadsByNameWithTheParentAndItsInheritedKeys) {
  ActionTable kid;
  kid.name = "kid";
  kid.parentName = "dad";
  kid.records = {ScriptRecord(kEventDrawActor, "draw")};
  ActionTable dad;
  dad.name = "dad";
  dad.records = {KeyRecord(97, "dad97")};
  StoreTables({kid, dad});
  tvkRWseek(controller->gameStream, 5, SEEK_SET);
  Actor* actor = Running("kid");
  Action* action = actor->GetAction(false);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(tvkRWtell(controller->gameStream), 5);
  Action* parent = action->GetParent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetReferenceCount(), 1);
  EXPECT_EQ(*Action::GetKeyDownActions().Find("kid"), action);
  EXPECT_TRUE(action->HasKeyDown(true));
  EXPECT_FALSE(action->HasKeyDown(false));
  actor->OnKeyDown(97, 0);
  EXPECT_EQ(Log().names, Names({"dad97"}));
  EXPECT_EQ(Log().eventActors, std::vector<Actor*>({actor}));
  // A name without a record has no Action.
  EXPECT_EQ(Running("nobody")->GetAction(false), nullptr);
}

TEST_F(ActionActorTest, DeletionGivesBackTheParentItRetainedNotTheOneNowNamed) {
  ActionTable kid;
  kid.name = "kid";
  kid.parentName = "dad";
  ActionTable dad;
  dad.name = "dad";
  StoreTables({kid, dad});
  Actor* actor = Running("kid");
  Action* action = actor->GetAction(false);
  Action* retained = action->GetParent();
  ASSERT_NE(retained, nullptr);
  // Another Action takes the parent's name; the retained one is still held.
  Action* newcomer = new Action(tvkString("dad"));
  EXPECT_EQ(action->GetParent(), newcomer);
  tvkLogCapture log;
  delete actor;  // kid goes, and with it its reference on the retained parent
  EXPECT_EQ(log.Count(TVK_LOG_ERROR, "ACTION"), 0u);
  EXPECT_EQ(newcomer->GetReferenceCount(), 0);
  EXPECT_EQ(*Action::GetActionMap().Find("dad"), newcomer);
}

TEST_F(ActionActorTest, ParentCyclesLoadedByNameAreRefused) {
  ActionTable a;
  a.name = "a";
  a.parentName = "b";
  a.records = {KeyRecord(97, "a97")};
  ActionTable b;
  b.name = "b";
  b.parentName = "a";
  StoreTables({a, b});
  tvkLogCapture log;
  Actor* actor = Running("a");
  Action* action = actor->GetAction(false);
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(log.Contains("ACTION", "cycle"));
  EXPECT_FALSE(action->HasMouseEnter(true));
  actor->OnKeyDown(98, 0);
  actor->OnMouseEnter(0, 0);
  EXPECT_TRUE(Log().names.empty());
}

ActionTable Table(const char* name, const char* parent, std::vector<Bytes> records = {},
                  std::vector<std::string> indexNames = {}) {
  ActionTable table;
  table.name = name;
  table.parentName = parent;
  table.records = std::move(records);
  table.indexNames = std::move(indexNames);
  return table;
}

// The action index may file one record under several names, and a table may
// name as its parent a name that leads back to its own record, or to a
// table whose parent does. The record met again closes the cycle: that
// inheritance is dropped and said once, whichever name loads the record
// first or again. The cycle used to be followed name by name until the
// stack ran out.
TEST_F(ActionActorTest, ACycleThroughAnotherNameOfTheIndexIsCutOnceWhicheverNameLoadsIt) {
  const struct {
    const char* what;
    std::vector<ActionTable> tables;
    std::vector<const char*> actors;  // made in this order, each asking for its Action
    const char* warning;
    std::vector<const char*> runByKeyOfBox;  // the scripts key 97, then 98, to "box" runs
  } cases[] = {
      {"the box its own parent through c0",
       {Table("box", "c0", {KeyRecord(97, "box97")}, {"box", "c0"})},
       {"box", "c0"},
       "actions of \"box\": inheriting from \"c0\" would make a cycle; inheritance dropped",
       {"box97"}},
      {"the same, loaded through c0 first",
       {Table("box", "c0", {KeyRecord(97, "box97")}, {"box", "c0"})},
       {"c0", "box"},
       "actions of \"box\": inheriting from \"c0\" would make a cycle; inheritance dropped",
       {"box97"}},
      {"two tables, the second naming the first through c0",
       {Table("box", "t1", {KeyRecord(97, "box97")}, {"box", "c0"}), Table("t1", "c0", {KeyRecord(98, "t198")})},
       {"box", "c0", "t1"},
       "actions of \"t1\": inheriting from \"c0\" would make a cycle; inheritance dropped",
       {"box97", "t198"}},
      {"two tables, each reached through another name only",
       {Table("box", "m1", {KeyRecord(97, "box97")}, {"box", "c0"}),
        Table("t1", "c0", {KeyRecord(98, "t198")}, {"m1"})},
       {"box", "m1", "c0"},
       "actions of \"t1\": inheriting from \"c0\" would make a cycle; inheritance dropped",
       // Events follow parent names: "m1" names no Action, so the box
       // inherits nothing.
       {"box97"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreTables(c.tables);
    tvkLogCapture log;
    std::vector<Actor*> actors;
    for (const char* name : c.actors) {
      actors.push_back(Running(name));
      ASSERT_NE(actors.back()->GetAction(false), nullptr) << name;
    }
    ASSERT_EQ(log.Count(TVK_LOG_WARNING), 1u);
    EXPECT_TRUE(log.Contains("ACTION", c.warning));
    // Under either of its names the box's record gives the box's table,
    // whose parents end, and whose events run each script once.
    for (Actor* actor : actors) {
      std::string name = tvkString(actor->GetName()).GetCharBuf();
      if (name != "box" && name != "c0") continue;
      SCOPED_TRACE(name);
      Action* box = actor->GetAction();
      EXPECT_EQ(box->GetName(), tvkString("box"));
      int links = 0;
      for (Action* at = box; at && links < 10; at = at->GetParent()) ++links;
      EXPECT_LT(links, 10);
      Log() = action_test::ScriptLog();
      actor->OnKeyDown(97, 0);
      actor->OnKeyDown(98, 0);
      EXPECT_EQ(Log().names, std::vector<std::string>(c.runByKeyOfBox.begin(), c.runByKeyOfBox.end()));
    }
    // Once the actors and the damage are let go, nothing is left held: no
    // two Actions hold each other.
    ForgetTables();
    EXPECT_EQ(Action::GetActionMap().numItems, 0u);
    EXPECT_EQ(log.Count(TVK_LOG_ERROR), 0u);
  }
}

// Along a chain of parents each table's own records and those it inherits
// from every link above reach the key maps and the events.
TEST_F(ActionActorTest, AChainInheritsKeysThroughEveryLink) {
  StoreTables({Table("kid", "mid", {ScriptRecord(kEventDrawActor, "kidDraw")}), Table("mid", "dad"),
               Table("dad", "", {KeyRecord(97, "dad97"), ScriptRecord(kEventDrawActor, "dadDraw")})});
  Actor* kid = Running("kid");
  Action* action = kid->GetAction(false);
  ASSERT_NE(action, nullptr);
  for (const char* name : {"kid", "mid", "dad"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Action::GetKeyDownActions().Find(name), nullptr);
    EXPECT_EQ((*Action::GetKeyDownActions().Find(name))->GetName(), tvkString(name));
  }
  kid->OnKeyDown(97, 0);
  action->HandleDrawActor(kid);
  EXPECT_EQ(Log().names, Names({"dad97", "kidDraw"}));
  Action* mid = *Action::GetActionMap().Find("mid");
  Log() = action_test::ScriptLog();
  mid->HandleDrawActor(kid);
  EXPECT_EQ(Log().names, Names({"dadDraw"}));
}

// A table whose parent, through another name, is a second record of the
// table's own name: both are read and kept while either is held (the second
// used to delete the first while the first was still being read).
TEST_F(ActionActorTest, TwoRecordsOfOneNameInOneChainAreBothKept) {
  StoreTables({Table("kid", "p", {KeyRecord(97, "first")}), Table("kid", "", {KeyRecord(98, "second")}, {"p"})});
  tvkLogCapture log;
  Actor* kid = Running("kid");
  Action* action = kid->GetAction(false);
  ASSERT_NE(action, nullptr);
  kid->OnKeyDown(97, 0);
  EXPECT_EQ(Log().names, Names({"first"}));
  ForgetTables();
  EXPECT_EQ(Action::GetActionMap().numItems, 0u);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING), 0u);
}

TEST_F(ActionActorTest, PathFinishRunsTheNamedEntryAndAnyPath) {
  MakeAction("ship", "", {ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).ScriptName("any").Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).EventName("orbit").ScriptName("orbit").Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).EventName("other").ScriptName("other").Data()});
  Actor* ship = ActorWithAction("ship");
  ship->GetAction()->HandlePathFinish(ship);  // no path: nothing
  EXPECT_TRUE(Log().names.empty());
  Path orbit(tvkString("orbit"), 2, 10);
  ship->yPath = &orbit;
  ship->GetAction()->HandlePathFinish(ship);
  EXPECT_EQ(Log().names, Names({"orbit", "any"}));
  ship->yPath = nullptr;
}

// An actor on an x path of 4 frames and a y path of 2: the positions step
// together, only the x path's length wraps them, and both coordinates come
// from the x path (x = 10 f, y = 100 f on straight segments).
TEST_F(ActionActorTest, TwoPathsStepTogetherAndWrapAtTheXPathOnly) {
  MakeAction("ship", "", {ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).ScriptName("finish").Data()});
  Actor* ship = ActorWithAction("ship");
  Path across(tvkString("across"), 2, 4);
  across.AddPoint(0, 0, 1);
  across.AddPoint(40, 400, 1);
  Path shorter(tvkString("shorter"), 2, 2);
  shorter.AddPoint(0, 0, 1);
  shorter.AddPoint(7, 70, 1);
  ASSERT_EQ(across.GetFrameCount(), 4);
  ASSERT_EQ(shorter.GetFrameCount(), 2);
  ship->xPath = &across;
  ship->yPath = &shorter;
  ship->originX = 5;
  ship->originY = 6;
  controller->gameMode = 1;

  struct Step {
    double xpos, ypos;
    int x, y;
    size_t finishes;
  };
  auto run = [&](const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      controller->UpdateActor(ship);
      const Step& want = steps[i];
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(ship->Vars()->pathxpos, want.xpos);
      EXPECT_DOUBLE_EQ(ship->Vars()->pathypos, want.ypos);
      EXPECT_EQ(ship->GetImageX(), want.x);
      EXPECT_EQ(ship->GetImageY(), want.y);
      EXPECT_EQ(Log().names.size(), want.finishes);
    }
  };
  ship->xPathDirection = Actor::kForward;
  run({{1, 1, 15, 106, 0}, {2, 2, 25, 206, 0}, {3, 3, 35, 306, 0}, {0, 0, 5, 6, 1}, {1, 1, 15, 106, 1}});
  // Backward from 0: each position becomes the last frame of its own path.
  Log().names.clear();
  ship->Vars()->pathxpos = 0;
  ship->Vars()->pathypos = 0;
  ship->xPathDirection = Actor::kBackward;
  run({{3, 1, 35, 106, 1}, {2, 0, 25, 6, 1}, {1, -1, 15, 6, 1}, {0, -2, 5, 6, 1}, {3, 1, 35, 106, 2}});
  ship->xPath = ship->yPath = nullptr;
  controller->gameMode = 0;
}

// A script may set a path position to any double. It is taken as a frame
// held to the int range (NaN as frame 0) before it steps: 3e9 is past the
// end and wraps to 0 both ways (INT_MAX + 1, INT_MAX - 1); -3e9 is below 0
// and wraps to the last frame 3; NaN steps from 0. On the 4-frame path,
// x = 5 + 10 f and y = 6 + 100 f.
TEST_F(ActionActorTest, PathPositionsBeyondTheIntRangeStepFromItsEnds) {
  MakeAction("ship", "", {ActionRecordBuilder(kActionScriptEditor, kEventPathFinish).ScriptName("finish").Data()});
  Actor* ship = ActorWithAction("ship");
  Path across(tvkString("across"), 2, 4);
  across.AddPoint(0, 0, 1);
  across.AddPoint(40, 400, 1);
  ASSERT_EQ(across.GetFrameCount(), 4);
  ship->originX = 5;
  ship->originY = 6;
  controller->gameMode = 1;
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    double position;
    bool forward;
    double frame;  // the position after the step
    bool wraps;
  };
  const Case cases[] = {
      {"3e9 forward", 3e9, true, 0, true},      {"3e9 backward", 3e9, false, 0, true},
      {"-3e9 forward", -3e9, true, 3, true},    {"-3e9 backward", -3e9, false, 3, true},
      {"infinity forward", inf, true, 0, true}, {"minus infinity backward", -inf, false, 3, true},
      {"NaN forward", nan, true, 1, false},     {"NaN backward", nan, false, 3, true},
      {"2.5 forward", 2.5, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t direction = c.forward ? Actor::kForward : Actor::kBackward;
    // Only an x path.
    Log().names.clear();
    ship->xPath = &across;
    ship->yPath = nullptr;
    ship->xPathDirection = direction;
    ship->Vars()->pathxpos = c.position;
    controller->UpdateActor(ship);
    EXPECT_DOUBLE_EQ(ship->Vars()->pathxpos, c.frame);
    EXPECT_EQ(ship->GetImageX(), 5 + 10 * int(c.frame));
    EXPECT_EQ(Log().names.size(), c.wraps ? 1u : 0u);
    // Only a y path.
    Log().names.clear();
    ship->xPath = nullptr;
    ship->yPath = &across;
    ship->yPathDirection = direction;
    ship->Vars()->pathypos = c.position;
    controller->UpdateActor(ship);
    EXPECT_DOUBLE_EQ(ship->Vars()->pathypos, c.frame);
    EXPECT_EQ(ship->GetImageY(), 6 + 100 * int(c.frame));
    EXPECT_EQ(Log().names.size(), c.wraps ? 1u : 0u);
  }
  // Both paths: the y position steps without wrapping and is read held to
  // the int range, whose ends lie past the keys: the last key's y (400) or
  // the first's (0); NaN reads as frame 0.
  struct YCase {
    const char* what;
    double position;
    int y;
  };
  const YCase yCases[] = {{"3e9", 3e9, 406}, {"-3e9", -3e9, 6}, {"NaN", nan, 6}, {"infinity", inf, 406}};
  ship->xPath = ship->yPath = &across;
  ship->xPathDirection = Actor::kForward;
  for (const YCase& c : yCases) {
    SCOPED_TRACE(c.what);
    ship->Vars()->pathxpos = 0;
    ship->Vars()->pathypos = c.position;
    controller->UpdateActor(ship);
    EXPECT_DOUBLE_EQ(ship->Vars()->pathxpos, 1);
    EXPECT_EQ(ship->GetImageX(), 15);
    EXPECT_EQ(ship->GetImageY(), c.y);
  }
  ship->xPath = ship->yPath = nullptr;
  controller->gameMode = 0;
}

TEST_F(ActionActorTest, AnimationFinishRunsTheOwnNamedEntryAndTheParentsAnyAnimation) {
  MakeAction("dad", "", {ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("Any Animation").ScriptName("dadAny").Data(),
                         ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("walk").ScriptName("dadWalk").Data()});
  MakeAction("kid", "dad", {ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("walk").ScriptName("kidWalk").Data()});
  Actor* kid = ActorWithAction("kid");
  kid->currentAnimation = tvkString("walk");
  kid->GetAction()->HandleAnimationFinish(kid);
  EXPECT_EQ(Log().names, Names({"kidWalk", "dadAny"}));
}

TEST_F(ActionActorTest, OldAnimationFinishEntriesOfUnknownAnimationsAnswerToAnyAnimation) {
  MakeAction("hero", "", {ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("walk").ScriptName("walk").Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("gone").ScriptName("gone").Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventAnimationFinish).EventName("Any Animation").ScriptName("any").Data()});
  Actor* hero = ActorWithAction("hero");
  hero->sequences->byName.Add(tvkString("walk"), nullptr);
  Action* action = hero->GetAction();
  action->FixAnimationFinishEvents(hero);
  EXPECT_NE(action->GetAnimationFinishTable().Find("walk"), nullptr);
  EXPECT_EQ(action->GetAnimationFinishTable().Find("gone"), nullptr);
  ASSERT_NE(action->GetAnimationFinishTable().Find("Any Animation"), nullptr);
  EXPECT_EQ(action->GetAnimationFinishTable().Find("Any Animation")->Count(), 2);
  hero->currentAnimation = tvkString("jump");
  action->HandleAnimationFinish(hero);
  EXPECT_EQ(Log().names, Names({"any", "gone"}));
}

class KeyCombinationTest : public ActionActorTest {
 protected:
  void Hold(std::vector<int> keys) {
    controller->keysDown.Clear();
    for (int key : keys) controller->keysDown.Add(static_cast<SDLKey>(key), 1);
  }
  // Most recent first.
  void History(std::vector<unsigned short> keys) {
    controller->keyHistory.Clear();
    for (unsigned short key : keys) controller->keyHistory.PushBack(key);
  }
  Names Press(Actor* actor, int key, int repeat) {
    Log().names.clear();
    actor->OnKeyDown(key, repeat);
    return Log().names;
  }
};

TEST_F(KeyCombinationTest, AllKeysRunOnlyWhileEveryKeyIsHeldAndNotOnLaterRepeats) {
  MakeAction("hero", "", {KeyRecord(kKeyListAll, "ab", {97, 98})});
  Actor* hero = ActorWithAction("hero");
  Hold({97});
  EXPECT_EQ(Press(hero, 97, 0), Names());
  Hold({97, 98});
  EXPECT_EQ(Press(hero, 98, 0), Names({"ab"}));
  EXPECT_EQ(Press(hero, 98, 1), Names({"ab"}));
  EXPECT_EQ(Press(hero, 98, 2), Names());
}

TEST_F(KeyCombinationTest, OneOfTheKeysRunsAndStandsInForTheKeyEntry) {
  // The parent's own entry for the key is quiet once the 419 record ran.
  MakeAction("dad", "", {KeyRecord(99, "dad99")});
  MakeAction("hero", "dad", {KeyRecord(kKeyListOneOf, "oneOf", {97, 99})});
  Actor* hero = ActorWithAction("hero");
  Hold({});
  EXPECT_EQ(Press(hero, 99, 0), Names({"dad99"}));
  Hold({99});
  EXPECT_EQ(Press(hero, 99, 0), Names({"oneOf"}));
  EXPECT_EQ(Press(hero, 99, 3), Names({"dad99"}));
}

TEST_F(KeyCombinationTest, KeysInOrderCompareTheListWithTheHistoryFromItsEnd) {
  MakeAction("hero", "", {KeyRecord(kKeyListInOrder, "combo", {11, 12, 13})});
  Actor* hero = ActorWithAction("hero");
  History({13, 12, 11, 40});
  EXPECT_EQ(Press(hero, 13, 0), Names({"combo"}));
  History({13, 12, 14});
  EXPECT_EQ(Press(hero, 13, 0), Names());
  // A history shorter than the list ends the comparison: the record runs.
  History({13});
  EXPECT_EQ(Press(hero, 13, 0), Names({"combo"}));
}

TEST_F(ActionActorTest, DeferredRecordsWaitForTheirFrameAndRunInStampOrder) {
  MakeAction("hero", "", {ActionRecordBuilder(kActionScriptEditor, kEventMouseEnter).ScriptName("late").Deferred("", {4}).Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventMouseLeave).ScriptName("early").Deferred("", {4}).Data(),
                          ActionRecordBuilder(kActionScriptEditor, kEventMouseLeave).ScriptName("sibling").Deferred("", {4}).Data()});
  Actor* hero = ActorWithAction("hero");
  Actor* outer = Running("outer");
  Action::PushEventActors();
  // The current event actor after an event is the one from before it.
  ActionRun run = Action::Execute(hero->GetAction()->GetFirstRecord(), outer, nullptr, false, false);
  EXPECT_EQ(run, ActionRun::kDeferred);
  Action::PopEventActors();
  hero->GetAction()->HandleMouseEnter(hero);  // stamp s: "late"
  hero->GetAction()->HandleMouseLeave(hero);  // stamp s + 1: "early", "sibling" grouped
  EXPECT_TRUE(Log().names.empty());
  EXPECT_EQ(Action::GetEventActor(), nullptr);
  ASSERT_EQ(hero->PendingActionCount(), 3);
  hero->Vars()->animpos = 3;
  hero->RunPendingActions();
  EXPECT_TRUE(Log().names.empty());
  hero->Vars()->animpos = 4;
  hero->RunPendingActions();
  // One record of the grouped event runs for the group; the earlier
  // event's record runs before it.
  EXPECT_EQ(Log().names, Names({"late", "early"}));
  EXPECT_EQ(Log().eventActors.front(), hero);
  EXPECT_EQ(hero->PendingActionCount(), 0);
}

TEST_F(ActionActorTest, TheMaskAndTheCreateFlagDecideWhetherEventsRun) {
  MakeAction("hero", "", {ScriptRecord(kEventMouseEnter, "enter"), ScriptRecord(kEventCreateActor, "create")});
  Actor* hero = ActorWithAction("hero");
  hero->createEventFired = 0;
  hero->GetAction()->HandleCreateActor(hero);
  hero->GetAction()->HandleCreateActor(hero);
  EXPECT_EQ(Log().names, Names({"create"}));
  EXPECT_FALSE(Action::InCreateEvent());
  hero->eventMask &= ~uint32_t(EVENTMOUSEENTER);
  hero->GetAction()->HandleMouseEnter(hero);
  EXPECT_EQ(Log().names, Names({"create"}));
}

// A script of a Create Actor record that starts another actor's Create
// Actor event: the outer records still run inside a create event.
Actor* innerActor = nullptr;
std::vector<bool> inCreate;

bool CreateInner(Script*, const char* name, Actor*, Actor*) {
  inCreate.push_back(Action::InCreateEvent());
  if (std::string(name) == "outer1" && innerActor) innerActor->GetAction()->HandleCreateActor(innerActor);
  return true;
}

TEST_F(ActionActorTest, ANestedCreateEventLeavesTheOuterOneInItsCreateEvent) {
  MakeAction("outer", "", {ScriptRecord(kEventCreateActor, "outer1"), ScriptRecord(kEventCreateActor, "outer2")});
  MakeAction("inner", "", {ScriptRecord(kEventCreateActor, "inner")});
  Actor* outer = ActorWithAction("outer");
  innerActor = ActorWithAction("inner");
  outer->createEventFired = 0;
  innerActor->createEventFired = 0;
  inCreate.clear();
  ActionScriptHooks hooks = {};
  hooks.runScript = CreateInner;
  ScopedActionScriptHooks scoped(hooks);
  outer->GetAction()->HandleCreateActor(outer);
  EXPECT_EQ(inCreate, std::vector<bool>({true, true, true}));
  EXPECT_FALSE(Action::InCreateEvent());
  innerActor = nullptr;
}

TEST_F(ActionActorTest, AllActorsCountsASenderOnceAcrossTheParentChain) {
  MakeAction("dad", "", {ActionRecordBuilder(kActionScriptEditor, kEventActivationEvent).EventName("All Actors").ScriptName("all").Data()});
  MakeAction("hero", "dad", {ActionRecordBuilder(kActionScriptEditor, kEventActivationEvent).EventName("Any Actor").ScriptName("any").Data()});
  Actor* hero = ActorWithAction("hero");
  Actor* s1 = Running("s1");
  Actor* s2 = Running("s2");
  hero->expectedSenders = 2;
  hero->OnActivationEvent(s1);
  EXPECT_EQ(Log().names, Names({"any"}));
  hero->OnActivationEvent(s2);
  EXPECT_EQ(Log().names, Names({"any", "any", "all"}));
  EXPECT_EQ(hero->sendersReceived.numItems, 0);
}

TEST_F(ActionActorTest, ScriptsSeeTheEventAndCollideActorsAndTheyAreRestoredAfterwards) {
  MakeAction("hero", "", {ScriptRecord(kEventDrawActor, "s")});
  Actor* hero = ActorWithAction("hero");
  Actor* other = Running("other");
  stAction* record = hero->GetAction()->GetFirstRecord();
  Action::Execute(record, hero, other, false, false);
  EXPECT_EQ(Log().eventActors, std::vector<Actor*>({hero}));
  EXPECT_EQ(Log().collideActors, std::vector<Actor*>({other}));
  EXPECT_EQ(Action::GetEventActor(), nullptr);
  EXPECT_EQ(Action::GetCollideActor(), nullptr);
}

std::vector<std::pair<Actor*, bool> > SetTextTargets(const Bytes& bytes, Actor* eventActor) {
  stAction record;
  record.FromBytes(bytes.data());
  GlGrowArray<stSetTextTarget> targets;
  Action::CollectSetTextTargets(&record, eventActor, nullptr, &targets);
  std::vector<std::pair<Actor*, bool> > out;
  for (int i = 0; i < targets.Count(); ++i) out.push_back({targets[i].actor, targets[i].getsText});
  return out;
}

Bytes SetTextRecord(const char* target, const char* text) {
  return ActionRecordBuilder(kActionSetText, kEventDrawActor).Target(target).SetText(text, "font").Data();
}

TEST_F(ActionActorTest, SetTextReachesItsTargetsAndNeverGivesTheViewAText) {
  Actor* view = Running("view", kActorView);
  Actor* hero = Running("hero");
  Actor* coin0 = Running("coin");
  Actor* coin1 = Running("coin");
  Make("coin");  // loaded, not running
  using Targets = std::vector<std::pair<Actor*, bool> >;
  EXPECT_EQ(SetTextTargets(SetTextRecord("Event Actor", "score"), view), Targets({{view, false}}));
  EXPECT_EQ(SetTextTargets(SetTextRecord("Event Actor", "score"), hero), Targets({{hero, true}}));
  EXPECT_EQ(SetTextTargets(SetTextRecord("Event Actor", ""), hero), Targets({{hero, false}}));
  EXPECT_EQ(SetTextTargets(SetTextRecord("coin", "1"), hero), Targets({{coin0, true}, {coin1, true}}));
  EXPECT_EQ(SetTextTargets(SetTextRecord("view", "x"), hero), Targets());
  std::string clone = CloneNameOf(coin1);
  EXPECT_EQ(SetTextTargets(SetTextRecord(clone.c_str(), "1"), hero), Targets({{coin1, true}}));
  // A parent that is the root actor is no target.
  EXPECT_EQ(SetTextTargets(SetTextRecord("Parent Actor", "p"), hero), Targets());
  Actor* child = Running("child", kActorFilledRect, hero);
  EXPECT_EQ(SetTextTargets(SetTextRecord("Parent Actor", "p"), child), Targets({{hero, true}}));
}

TEST_F(ActionActorTest, TimerKeysNameTheActorByItsInstanceNumberAndGoWithTheTimer) {
  Action* action = MakeAction("hero", "", {});
  Actor* hero = ActorWithAction("hero");
  Actor* other = Running("hero");
  char expected[64];
  snprintf(expected, sizeof expected, "tick%012X", hero->GetInstanceNumber());
  EXPECT_STREQ(Action::TimerKey("tick", hero).GetCharBuf(), expected);
  EXPECT_FALSE(Action::TimerKey("tick", hero) == Action::TimerKey("tick", other));
  tvkTimerID id = reinterpret_cast<tvkTimerID>(0x99);
  stTimerEvent* timer = action->GetTimersById().FindOrAdd(id);
  strcpy(timer->name, "tick");
  timer->keepRunning = 7;
  action->GetTimerIdsByKey().Add(Action::TimerKey("tick", hero), id);
  action->GetTimerIdsByKey().Add(Action::TimerKey("tick", other), id);
  Action::RemoveTimer(action, hero, id);
  EXPECT_EQ(action->GetTimersById().Find(id), nullptr);
  EXPECT_EQ(action->GetTimerIdsByKey().Find(Action::TimerKey("tick", hero)), nullptr);
  EXPECT_NE(action->GetTimerIdsByKey().Find(Action::TimerKey("tick", other)), nullptr);
  Action::RemoveTimer(nullptr, hero, id);  // no Action: nothing
}

// The key as C's formatted print makes it: at most 31 characters of the
// name, then the instance number in 12 upper-case hex digits.
TEST_F(ActionActorTest, TimerKeysCutTheNameAt31Characters) {
  MakeAction("hero", "", {});
  Actor* hero = ActorWithAction("hero");
  const std::string longName(40, 'n');
  for (const char* name : {"", "t", "thirty-one characters, exactly.", longName.c_str()}) {
    char expected[64];
    snprintf(expected, sizeof expected, "%.31s%012X", name, hero->GetInstanceNumber());
    EXPECT_STREQ(Action::TimerKey(name, hero).GetCharBuf(), expected) << name;
  }
  char unnamed[64];
  snprintf(unnamed, sizeof unnamed, "%012X", hero->GetInstanceNumber());
  EXPECT_STREQ(Action::TimerKey(nullptr, hero).GetCharBuf(), unnamed);
}

int convertedX[2], convertedY[2];

bool ConvertAround(Script*, const char*, Actor*, Actor*) {
  convertedX[0] = 10;
  convertedY[0] = 5;
  ActorToScreen(&convertedX[0], &convertedY[0]);
  convertedX[1] = 110;
  convertedY[1] = 55;
  ScreenToActor(&convertedX[1], &convertedY[1]);
  ScreenToActor(nullptr, &convertedY[1]);
  return true;
}

TEST_F(ActionActorTest, ConvertsPointsThroughTheEventActorsImage) {
  MakeAction("hero", "", {ScriptRecord(kEventDrawActor, "s")});
  Actor* hero = ActorWithAction("hero");
  hero->SetPosition(100, 50, false);
  tree->Recompute();
  ActionScriptHooks hooks = {};
  hooks.runScript = ConvertAround;
  ScopedActionScriptHooks scoped(hooks);
  hero->OnDrawActor();
  // The root actor puts the origin at the centre of the screen.
  int originX = kScreenWidth / 2, originY = kScreenHeight / 2;
  EXPECT_EQ(convertedX[0], originX + 110);
  EXPECT_EQ(convertedY[0], originY + 55);
  EXPECT_EQ(convertedX[1], 10 - originX);
  EXPECT_EQ(convertedY[1], 5 - originY);
  // Outside a record there is no event actor: nothing changes.
  int x = 3, y = 4;
  ActorToScreen(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// A chain of links, each naming the one before as its parent, with the
// root's one Draw Actor record; then a table joining each link, and an
// actor of each joining table; then as many clones of the deepest link.
// Loading each joining table, activating its actor (which asks whether it
// has collision events) and every Draw Actor event of a frame look up a few
// links by name each, not the whole chain above them: walked link by link
// the joins took about 2 x links x links look-ups, and a frame of either
// kind of actor links x links / 2.
TEST_F(ActionActorTest, TablesJoiningALongChainLookUpAFewLinksEach) {
  constexpr int kLinks = 48;
  // Budgets worked out for a walk that stops at the first link whose
  // answers are known: the joining table's parent is missing, the new
  // link's is found, the cycle check and the key query ask one each.
  constexpr uint64_t kPerJoin = 8;
  constexpr uint64_t kPerDraw = 1;
  auto link = [](int i) { return "link" + std::to_string(i); };
  std::vector<ActionTable> tables;
  for (int i = 0; i < kLinks; ++i) {
    ActionTable t;
    t.name = link(i);
    if (i > 0) t.parentName = link(i - 1);
    if (i == 0) t.records = {ScriptRecord(kEventDrawActor, "root")};
    tables.push_back(t);
    ActionTable join;
    join.name = "join" + std::to_string(i);
    join.parentName = link(i);
    tables.push_back(join);
  }
  StoreTables(tables);

  uint64_t before = Action::ChainLinksLookedUp();
  std::vector<Actor*> joiners;
  for (int i = 0; i < kLinks; ++i) {
    Actor* actor = Make(("join" + std::to_string(i)).c_str());
    ASSERT_NE(actor->GetAction(false), nullptr) << i;
    actor->Activate();
    joiners.push_back(actor);
  }
  uint64_t joining = Action::ChainLinksLookedUp() - before;
  EXPECT_LE(joining, kPerJoin * kLinks);

  std::vector<Actor*> clones;
  for (int i = 0; i < kLinks; ++i) {
    Actor* actor = Make(link(kLinks - 1).c_str());
    ASSERT_NE(actor->GetAction(false), nullptr) << i;
    actor->Activate();
    clones.push_back(actor);
  }
  for (const std::vector<Actor*>* actors : {&joiners, &clones}) {
    Log() = action_test::ScriptLog();
    before = Action::ChainLinksLookedUp();
    for (Actor* actor : *actors) actor->GetAction()->HandleDrawActor(actor);
    EXPECT_LE(Action::ChainLinksLookedUp() - before, kPerDraw * kLinks);
    EXPECT_EQ(Log().names, Names(size_t(kLinks), "root"));
    EXPECT_EQ(Log().eventActors, *actors);
  }
}

// What a chain answers is kept, and must follow every change of the chain:
// records added to or removed from a link, a parent name set, a parent
// name that had no Action getting one, a name taken over by another Action.
TEST_F(ActionActorTest, AnswersOfAChainFollowEveryChangeOfIt) {
  Action* dad = MakeAction("dad", "", {KeyRecord(97, "dad97")});
  Action* mid = MakeAction("mid", "dad", {});
  Action* kid = MakeAction("kid", "mid", {});
  Actor* actor = Make("kid");
  actor->GetAction(false);
  auto draws = [&]() {
    Log() = action_test::ScriptLog();
    kid->HandleDrawActor(actor);
    return Log().names;
  };
  EXPECT_TRUE(kid->HasKeyDown(true));
  EXPECT_FALSE(kid->HasDrawActor(true));
  EXPECT_EQ(draws(), Names());

  stEvent draw;
  draw.Clear();
  draw.kind = kEventDrawActor;
  Action::SetEditingEvent(draw, false);
  Action::SetEditedRecord(nullptr);
  stAction* record = mid->AddNewAction("Event Actor", kActionScriptEditor, nullptr);
  strcpy(record->params.script.name, "midDraw");
  EXPECT_TRUE(kid->HasDrawActor(true));
  EXPECT_EQ(draws(), Names({"midDraw"}));
  EXPECT_TRUE(mid->RemoveAction(record));
  delete record;
  EXPECT_FALSE(kid->HasDrawActor(true));
  EXPECT_EQ(draws(), Names());

  // The middle link drops its parent: the kid no longer reaches the keys.
  EXPECT_TRUE(mid->SetParentName(tvkString("")));
  EXPECT_FALSE(kid->HasKeyDown(true));
  EXPECT_TRUE(kid->SetParentName(tvkString("dad")));
  EXPECT_TRUE(kid->HasKeyDown(true));

  // Another Action takes the name "dad": events follow the name.
  Action* newDad = new Action(tvkString("dad"));
  EXPECT_FALSE(kid->HasKeyDown(true));
  delete newDad;
  EXPECT_FALSE(kid->HasKeyDown(true));  // "dad" now names no Action
  delete dad;

  // A parent name without an Action, until one is made under it.
  Action* orphan = MakeAction("orphan", "ghost", {});
  EXPECT_FALSE(orphan->HasDrawActor(true));
  EXPECT_FALSE(orphan->HasAnyActorCollision());
  MakeAction("ghost", "", {ScriptRecord(kEventDrawActor, "ghostDraw"),
                           ActionRecordBuilder(kActionScriptEditor, kEventCollision).EventName("Any Actor").Data()});
  EXPECT_TRUE(orphan->HasDrawActor(true));
  EXPECT_TRUE(orphan->HasAnyActorCollision());
  Log() = action_test::ScriptLog();
  orphan->HandleDrawActor(actor);
  EXPECT_EQ(Log().names, Names({"ghostDraw"}));
}

// A table in the middle of a chain of nine whose name runs past the end of
// the data: refused whole and said once, naming it by the name it was
// looked for under, however many actors ask for it or reach it; the links
// below it work without inheriting from it.
TEST_F(ActionActorTest, ATableRefusedWholeInAChainIsSaidOnceAndEndsTheChainBelowIt) {
  std::vector<ActionTable> tables;
  for (int i = 0; i < 9; ++i) {
    ActionTable t = Table(i == 0 ? "box" : ("t" + std::to_string(i)).c_str(), i == 8 ? "" : ("t" + std::to_string(i + 1)).c_str());
    if (i == 8) t.records = {ScriptRecord(kEventDrawActor, "rootDraw")};
    if (i == 4) t.cut = ActionTable::CutName::kName;
    tables.push_back(t);
  }
  StoreTables(tables);
  tvkLogCapture log;
  Actor* box = Running("box");
  Action* action = box->GetAction(false);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Running("t4")->GetAction(false), nullptr);
  ASSERT_NE(Running("t2")->GetAction(false), nullptr);
  EXPECT_EQ(Running("t6")->GetAction(false)->GetParent()->GetName(), tvkString("t7"));
  EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
  EXPECT_TRUE(log.Contains("ACTION", "actions of \"t4\": its name runs past the end of the game data; the table refused"));
  int links = 0;
  for (Action* at = action; at; at = at->GetParent()) ++links;
  EXPECT_EQ(links, 4);  // box, t1, t2, t3
  EXPECT_FALSE(action->HasDrawActor(true));
  // A new game forgets the refusal: the record is read, and said, again.
  ForgetTables();
  StoreTables(tables);
  EXPECT_EQ(Running("t4")->GetAction(false), nullptr);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING), 2u);
}

}  // namespace

namespace {

// A table the index puts where the stream cannot stand, or one the data
// holds cut short at any byte: it is said once, by its name; cut in its head
// (names, counts) it is refused whole and a chain naming it ends above it,
// cut in its records it keeps those it holds. The stream stays where it
// was and the other tables read as they are.
TEST_F(ActionActorTest, ATableOutsideTheDataOrCutShortIsSaidOnceByNameAndTheOthersPlayOn) {
  const ActionTable other = Table("other", "", {KeyRecord(97, "other97")});
  const ActionTable box = Table("box", "far", {ScriptRecord(kEventDrawActor, "boxDraw")});
  const ActionTable far = Table("far", "", {KeyRecord(98, "far98"), KeyRecord(99, "far99")});
  fixture::ByteWriter whole, head;
  fixture::WriteActionTable(whole, far, 50);
  fixture::WriteActionTable(head, Table("far", ""), 50);
  const size_t headBytes = head.Size() - 1;  // all but the end mark
  const uint32_t kPastTheData = 0xFFFFFFFEu;  // stands for the stream's size + 10
  struct Case {
    std::string what;
    uint32_t offset;  // 0: where the table is written
    size_t bytes;     // of the table written
  };
  std::vector<Case> cases = {{"at 2^31 - 1", 0x7FFFFFFFu, whole.Size()},
                             {"at 2^31", 0x80000000u, whole.Size()},
                             {"at 2^32 - 1", 0xFFFFFFFFu, whole.Size()},
                             {"past the data", kPastTheData, whole.Size()}};
  for (size_t bytes = 0; bytes < whole.Size(); ++bytes) cases.push_back({"cut to " + std::to_string(bytes), 0, bytes});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetTables();
    SetGameFileVersion(50);
    fixture::ByteWriter out;
    out.Fill(0xAB, 16);
    const uint32_t otherAt = uint32_t(out.Size());
    fixture::WriteActionTable(out, other, 50);
    const uint32_t boxAt = uint32_t(out.Size());
    fixture::WriteActionTable(out, box, 50);
    const uint32_t farAt = uint32_t(out.Size());
    out.Raw(Bytes(whole.Data().begin(), whole.Data().begin() + c.bytes));
    uint32_t farOffset = c.offset == 0 ? farAt : c.offset;
    if (c.offset == kPastTheData) farOffset = uint32_t(out.Size()) + 10;
    controller->actionOffsets.Add(tvkString("other"), otherAt);
    controller->actionOffsets.Add(tvkString("box"), boxAt);
    controller->actionOffsets.Add(tvkString("far"), farOffset);
    streamBytes_ = out.Data();
    controller->gameStream = tvkRWFromConstMem(streamBytes_.data(), int(streamBytes_.size()));
    // Where a read that ignored its offset would start.
    tvkRWseek(controller->gameStream, int(otherAt), SEEK_SET);

    const bool keptInPart = c.offset == 0 && c.bytes >= headBytes;
    tvkLogCapture log;
    Action* boxAction = Running("box")->GetAction(false);
    ASSERT_NE(boxAction, nullptr);
    Action* farAction = Running("far")->GetAction(false);
    EXPECT_EQ(Running("far")->GetAction(false), farAction);
    EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
    EXPECT_TRUE(log.Contains("ACTION", "\"far\"")) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    if (keptInPart) {
      ASSERT_NE(farAction, nullptr);
      EXPECT_EQ(farAction->GetName(), tvkString("far"));
      EXPECT_TRUE(farAction->FoundDamaged());
      EXPECT_EQ(boxAction->GetParent(), farAction);
    } else {
      EXPECT_EQ(farAction, nullptr);
      EXPECT_EQ(boxAction->GetParent(), nullptr);
    }
    EXPECT_EQ(tvkRWtell(controller->gameStream), int(otherAt));
    Actor* otherActor = Running("other");
    Action* otherAction = otherActor->GetAction(false);
    ASSERT_NE(otherAction, nullptr);
    EXPECT_EQ(otherAction->GetParent(), nullptr);
    Log() = action_test::ScriptLog();
    otherActor->OnKeyDown(97, 0);
    EXPECT_EQ(Log().names, Names({"other97"}));
    EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
  }
}

}  // namespace
