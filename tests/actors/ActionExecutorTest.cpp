// The built-in actions on a running target, on a target that is loaded but
// not running, on a name no actor has, and on a live special target that is
// not running; the applied/found results; invalid arguments; the special
// names; clone names loaded into play; destruction through the marker.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <functional>
#include <map>
#include <string>

#include "actors/ActionExecutors.h"
#include "actors/Path.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "tests/actors/ExecutorTestFixture.h"

namespace {

class ActionExecutorTest : public ExecutorTestFixture {
 protected:
  // Path "one" is what the ChangePath case looks up, and the running "dad" is the parent the
  // ChangeParent case expects.
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    controller->paths.Add(tvkString("one"), new Path(tvkString("one"), 2, 10));
    dad = Running("dad");
  }
  // A loaded actor in play's sense: registered, not running.
  Actor* Idle(const char* name) {
    Actor* actor = Make(name);
    actor->GetAction(true);
    return actor;
  }

 public:
  // Public so that the case lambdas, which get the test pointer, can compare against it.
  Actor* dad = nullptr;
};

struct ExecutorCase {
  const char* what;
  bool found;  // the result says "found" (else "applied")
  // Runs the executor on the given target name, or on null, and returns its int result.
  std::function<int(const char* target)> run;
  // Whether the action's effect shows on the actor.
  std::function<bool(ActionExecutorTest* test, Actor* actor)> changed;
};

// Each row pairs an executor call with a check that is false on a fresh, Prepared actor. The five
// rows marked found answer 1 whenever a named actor is found, even one that is not running; the
// others answer 1 only when they apply the action.
std::vector<ExecutorCase> Cases() {
  return {
      {"ChangeAnimation", false, [](const char* t) { return ExecChangeAnimation(t, "stand", 5); },
       [](ActionExecutorTest*, Actor* a) { return a->animationForward == 0; }},
      {"ChangeAnimationDirection", false, [](const char* t) { return ExecChangeAnimationDirection(t, 6); },
       [](ActionExecutorTest*, Actor* a) { return a->animationSteps == 0; }},
      {"ChangePath", false, [](const char* t) { return ExecChangePath(t, "one", 0); },
       [](ActionExecutorTest*, Actor* a) { return a->xPath != nullptr; }},
      {"CollisionState", false, [](const char* t) { return ExecCollisionState(t, 0); },
       [](ActionExecutorTest*, Actor* a) { return a->collisionEnabled == 0; }},
      {"ChangeTransparency", false, [](const char* t) { return ExecChangeTransparency(t, 0.5); },
       [](ActionExecutorTest*, Actor* a) { return std::abs(a->GetTransparency() - 0.5) < 0.01; }},
      {"ChangeParent", false, [](const char* t) { return ExecChangeParent(t, "dad"); },
       [](ActionExecutorTest* test, Actor* a) { return a->GetParent() == test->dad; }},
      {"ChangeCursor", false, [](const char* t) { return ExecChangeCursor(t, "c.bmp", 2, 1, 3, 4); },
       [](ActionExecutorTest*, Actor* a) { return a->cursor.imageName == "c.bmp" && a->cursor.hotSpotY == 4; }},
      {"CreateTimer", false, [](const char* t) { return ExecCreateTimer(t, "tick", 100); },
       [](ActionExecutorTest*, Actor* a) { return a->timers.numItems == 1; }},
      {"DestroyActor", false, [](const char* t) { return ExecDestroyActor(t); },
       [](ActionExecutorTest*, Actor* a) { return a->IsDestroyRequested() && !a->GetImage()->Visible(0); }},
      {"VisibilityState", false, [](const char* t) { return ExecVisibilityState(t, 0); },
       [](ActionExecutorTest*, Actor* a) { return !a->GetImage()->Visible(0); }},
      {"FollowMouse", false, [](const char* t) { return ExecFollowMouse(t, 0); },
       [](ActionExecutorTest*, Actor* a) { return a->followMouseAxis == 0; }},
      {"ChangeZDepth", true, [](const char* t) { return ExecChangeZDepth(t, 0.5); },
       [](ActionExecutorTest*, Actor* a) { return a->GetImage()->Depth() == 30000; }},
      {"EventDisable", true, [](const char* t) { return ExecEventDisable(t, kMaskTimer); },
       [](ActionExecutorTest*, Actor* a) { return (a->GetEventMask() & kMaskTimer) == 0; }},
      {"EventEnable", true, [](const char* t) { return ExecEventEnable(t, kMaskKeyDown); },
       [](ActionExecutorTest*, Actor* a) { return (a->GetEventMask() & kMaskKeyDown) != 0; }},
      {"ToAnteriorPosition", true, [](const char* t) { return ExecToAnteriorPosition(t); },
       [](ActionExecutorTest*, Actor* a) { return a->Vars()->x == 7; }},
      {"MoveTo", true, [](const char* t) { return ExecMoveTo(t, 10, 0, 3, "Game Center", "", 0); },
       [](ActionExecutorTest*, Actor* a) { return a->moving != 0; }},
  };
}

// Starting states that each case's effect changes.
void Prepare(Actor* actor) {
  // The saved position (7, 20) is marked valid so that ToAnteriorPosition moves x from 20 to 7.
  // Clearing the key-down bit lets EventEnable show a change.
  actor->SetPosition(20, 20, false);
  actor->savedX = 7;
  actor->savedY = 20;
  actor->savedValid = 1;
  actor->SetEventMask(kMaskKeyDown, false);
}

// Runs every test below once per row of Cases().
class EveryExecutor : public ActionExecutorTest, public testing::WithParamInterface<ExecutorCase> {};

TEST_P(EveryExecutor, OnARunningTargetByName) {
  // Two running actors share the name "hero"; both are changed, yet the result is 1, not a count.
  Actor* hero = ActorWithAction("hero");
  Actor* other = ActorWithAction("hero");
  Prepare(hero);
  Prepare(other);
  EXPECT_EQ(GetParam().run("hero"), 1);
  EXPECT_TRUE(GetParam().changed(this, hero));
  EXPECT_TRUE(GetParam().changed(this, other));
}

TEST_P(EveryExecutor, OnALoadedTargetThatIsNotRunning) {
  Actor* idle = Idle("idle");
  Prepare(idle);
  // A registered but non-running target is left untouched. Only the found executors still answer
  // 1.
  EXPECT_EQ(GetParam().run("idle"), GetParam().found ? 1 : 0);
  EXPECT_FALSE(GetParam().changed(this, idle));
}

TEST_P(EveryExecutor, OnANameNoActorHas) {
  Actor* hero = ActorWithAction("hero");
  Prepare(hero);
  EXPECT_EQ(GetParam().run("nobody"), 0);
  // A null target name answers 0 just as an unknown name does.
  EXPECT_EQ(GetParam().run(nullptr), 0);
  EXPECT_FALSE(GetParam().changed(this, hero));
}

TEST_P(EveryExecutor, OnTheEventActorWhateverItsRunningFlag) {
  Actor* idle = Idle("idle");
  Prepare(idle);
  int result = -1;
  // AsEventOf's first argument is the event actor, and "Event Actor" resolves to it even when it
  // is not running.
  AsEventOf(idle, nullptr, [&] { result = GetParam().run("Event Actor"); });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(GetParam().changed(this, idle));
}

TEST_P(EveryExecutor, CollideActorOutsideACollisionStopsAtOnce) {
  Actor* named = ActorWithAction("Collide Actor");
  Prepare(named);
  int result = -1;
  // The second argument to AsEventOf is the collide actor; with none given, "Collide Actor"
  // resolves to nothing, although a running actor carries that literal name.
  AsEventOf(named, nullptr, [&] { result = GetParam().run("Collide Actor"); });
  // Change Cursor alone does not know the special name: there it is a name.
  bool cursor = std::string(GetParam().what) == "ChangeCursor";
  EXPECT_EQ(result, cursor ? 1 : 0);
  EXPECT_EQ(GetParam().changed(this, named), cursor);
}

TEST_P(EveryExecutor, ParentActorOfAnActorOfTheRootIsNone) {
  Actor* hero = ActorWithAction("hero");
  Prepare(hero);
  int result = -1;
  // hero's parent is the root, so "Parent Actor" resolves to no actor and every executor answers
  // 0.
  AsEventOf(hero, nullptr, [&] { result = GetParam().run("Parent Actor"); });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(GetParam().changed(this, hero));
}

// Names each instance after its row's what field, e.g.
// Executors/EveryExecutor.OnARunningTargetByName/ChangeZDepth.
INSTANTIATE_TEST_SUITE_P(Executors, EveryExecutor, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ExecutorCase>& info) { return info.param.what; });

TEST_F(ActionExecutorTest, InvalidStatesAxesAndMasksAnswerZeroAndChangeNothing) {
  Actor* hero = ActorWithAction("hero");
  // State 8 is absent from this list; ChangeAnimationWithNoChangeKeepsTheState below shows that it
  // is accepted.
  for (int state : {3, 7, 9, -1}) EXPECT_EQ(ExecChangeAnimation("hero", "stand", state), 0) << state;
  for (int state : {3, 7, 8}) EXPECT_EQ(ExecChangeAnimationDirection("hero", state), 0) << state;
  EXPECT_EQ(ExecChangeAnimation("hero", nullptr, 4), 0);
  EXPECT_EQ(ExecChangePath("hero", "one", 3), 0);
  EXPECT_EQ(ExecChangePath("hero", nullptr, 0), 0);
  EXPECT_EQ(ExecFollowMouse("hero", 4), 0);
  EXPECT_EQ(ExecFollowMouse("hero", -1), 0);
  EXPECT_EQ(ExecChangeCursor("hero", nullptr, 1, 1, 0, 0), 0);
  uint32_t mask = hero->GetEventMask();
  // Each of these values is refused by both EventDisable and EventEnable, leaving the mask as it
  // was.
  for (int bad : {3, 4, 2048, 0, 1 << 19, -2}) {
    EXPECT_EQ(ExecEventDisable("hero", bad), 0) << bad;
    EXPECT_EQ(ExecEventEnable("hero", bad), 0) << bad;
  }
  EXPECT_EQ(hero->GetEventMask(), mask);
  // The defaults are untouched: animation steps -1, follow-mouse axis 3, no path.
  EXPECT_EQ(hero->animationSteps, -1);
  EXPECT_EQ(hero->followMouseAxis, 3);
  EXPECT_EQ(hero->xPath, nullptr);
  // All events at once.
  EXPECT_EQ(ExecEventDisable("hero", -1), 1);
  EXPECT_EQ(hero->GetEventMask(), 0u);
  EXPECT_EQ(ExecEventEnable("hero", -1), 1);
  // -1 also sets every bit on enable, so the mask reads all ones.
  EXPECT_EQ(hero->GetEventMask(), 0xFFFFFFFFu);
}

TEST_F(ActionExecutorTest, ChangeZDepthMapsZeroToOneOntoTheImageDepths) {
  Actor* hero = ActorWithAction("hero");
  struct {
    double depth;
    int image;
  } cases[] = {{0.5, 30000}, {0, 0}, {1, 60000}, {0.25, 15000}, {1e300, 2147483647}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExecChangeZDepth("hero", c.depth), 1);
    EXPECT_EQ(hero->GetImage()->Depth(), c.image) << c.depth;
  }
}

// Records reach the executors with their stored fields: a depth stored as
// 30000 comes back as image depth 30000 (through 0.5), a disable record
// clears its one bit, a Move To record's doubles set the target.
TEST_F(ActionExecutorTest, RecordsRoundTripThroughTheirExecutors) {
  Actor* hero = ActorWithAction("hero");
  hero->SetPosition(0, 0, false);
  // Decodes fixture bytes into a record and executes it with hero as the event actor; the At
  // offsets place each field's bytes.
  auto run = [&](const fixture::Bytes& bytes) {
    stAction record;
    record.FromBytes(bytes.data());
    Action::Execute(&record, hero, nullptr, false, false);
  };
  run(fixture::ActionRecordBuilder(kActionChangeZDepth, kEventDrawActor)
          .Target("Event Actor").LE32At(72, 30000).Data());
  EXPECT_EQ(hero->GetImage()->Depth(), 30000);
  run(fixture::ActionRecordBuilder(kActionEventEnable, kEventDrawActor)
          .Target("hero").U8At(72, 0).LE32At(76, kMaskTimer).Data());
  EXPECT_EQ(hero->GetEventMask(), 0xFFFFFFFFu & ~uint32_t(kMaskTimer));
  run(fixture::ActionRecordBuilder(kActionMoveTo, kEventDrawActor)
          .Target("Event Actor").DoubleAt(72, 40).DoubleAt(80, 0).DoubleAt(88, -2)
          .TextAt(96, "Game Center", 32).Data());
  EXPECT_TRUE(hero->moving);
  EXPECT_DOUBLE_EQ(hero->targetX, 40);
  EXPECT_DOUBLE_EQ(hero->Vars()->xvelocity, 2);
}

TEST_F(ActionExecutorTest, ChangeAnimationWithNoChangeKeepsTheState) {
  Actor* hero = ActorWithAction("hero");
  // Backward means animationForward 0; state 8 then leaves both fields as they were.
  hero->SetAnimationState(Actor::kBackward);
  EXPECT_EQ(ExecChangeAnimation("hero", "stand", 8), 1);
  EXPECT_EQ(hero->animationForward, 0);
  EXPECT_EQ(hero->animationSteps, -1);
}

TEST_F(ActionExecutorTest, AnActorLiterallyNamedParentActorIsFoundByName) {
  Actor* hero = ActorWithAction("hero");
  Actor* literal = ActorWithAction("Parent Actor");
  int result = -1;
  // While an actor literally named "Parent Actor" runs, the name reaches it rather than hero's
  // parent, and hero keeps its default axis 3.
  AsEventOf(hero, nullptr, [&] { result = ExecFollowMouse("Parent Actor", 2); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(literal->followMouseAxis, 2);
  EXPECT_EQ(hero->followMouseAxis, 3);
}

TEST_F(ActionExecutorTest, SpecialTargetsOfAnEvent) {
  Actor* hero = ActorWithAction("hero");
  // kid runs under hero, and the next line makes other its creator; other also serves as the
  // collide actor in the event below.
  Actor* kid = Running("kid", kActorFilledRect, hero);
  Actor* other = ActorWithAction("other");
  kid->SetCreator(other);
  AsEventOf(kid, other, [&] {
    EXPECT_EQ(ExecFollowMouse("Parent Actor", 1), 1);
    EXPECT_EQ(ExecFollowMouse("Creator Actor", 2), 1);
    EXPECT_EQ(ExecFollowMouse("Collide Actor", 0), 1);
  });
  EXPECT_EQ(hero->followMouseAxis, 1);
  EXPECT_EQ(other->followMouseAxis, 0);  // creator, then collide actor
  // With no event actor, the event-relative names resolve to nothing and answer 0.
  AsEventOf(nullptr, nullptr, [&] {
    EXPECT_EQ(ExecFollowMouse("Event Actor", 1), 0);
    EXPECT_EQ(ExecFollowMouse("Creator Actor", 1), 0);
  });
}

TEST_F(ActionExecutorTest, ChangeParentResolvesItsParentPerTarget) {
  Actor* hero = ActorWithAction("hero");
  Actor* kid = Running("kid");
  // The parent name is resolved in the event's context, so "Event Actor" means hero here.
  AsEventOf(hero, nullptr, [&] { EXPECT_EQ(ExecChangeParent("kid", "Event Actor"), 1); });
  EXPECT_EQ(kid->GetParent(), hero);
  // The event actor's parent is the root: nothing changes, still 1.
  AsEventOf(hero, nullptr, [&] { EXPECT_EQ(ExecChangeParent("kid", "Parent Actor"), 1); });
  EXPECT_EQ(kid->GetParent(), hero);
  // Its own parent as its parent: left alone.
  AsEventOf(kid, nullptr, [&] { EXPECT_EQ(ExecChangeParent("Event Actor", "Parent Actor"), 1); });
  EXPECT_EQ(kid->GetParent(), hero);
  // No collide actor is given, so the parent name finds nothing and the call answers 0 with kid
  // unchanged.
  AsEventOf(hero, nullptr, [&] { EXPECT_EQ(ExecChangeParent("kid", "Collide Actor"), 0); });
  EXPECT_EQ(kid->GetParent(), hero);
  // A name that finds no actor puts the actor back under the root.
  EXPECT_EQ(ExecChangeParent("kid", "Axis"), 1);
  EXPECT_EQ(kid->GetParent(), root);
  // A null parent name answers 0.
  EXPECT_EQ(ExecChangeParent("kid", nullptr), 0);
}

TEST_F(ActionExecutorTest, AClonePutIntoPlayFromItsTemplate) {
  Actor* ship = Make("ship", kActorFilledRect, nullptr, 3);
  // The template is marked loaded and indexed as inactive, with a saved state under "ship.3".
  ship->loadedActor = 1;
  controller->IndexInactiveActor(ship);
  stActorState state;
  state.offset = 16;
  controller->actorStates.Add(tvkString("ship.3"), state);
  // Destroying an actor that is only in the game data loads nothing.
  controller->actorStates.Add(tvkString("ghost.2"), state);
  // "ghost.2" has a saved state but no template, so the call answers 0 and no ship is added.
  EXPECT_EQ(ExecDestroyActor("ghost.2"), 0);
  EXPECT_EQ(ListOf("ship").size(), 1u);
  // Naming the clone puts a running copy into play from the ship template and applies the change
  // to that copy only.
  EXPECT_EQ(ExecChangeTransparency("ship.3", 0.5), 1);
  std::vector<Actor*> ships = ListOf("ship");
  ASSERT_EQ(ships.size(), 2u);
  Actor* copy = ships[1];
  EXPECT_TRUE(copy->IsRunning());
  EXPECT_EQ(CloneNameOf(copy), "ship.3");
  EXPECT_NEAR(copy->GetTransparency(), 0.5, 0.01);
  EXPECT_NEAR(ship->GetTransparency(), 0.0, 0.01);
  // ActorCount finds one "ship" and the clone name "ship.3", but nothing for an unsaved number or
  // an unknown name.
  EXPECT_EQ(ExecActorCount("ship"), 1);
  EXPECT_EQ(ExecActorCount("ship.3"), 1);
  EXPECT_EQ(ExecActorCount("ship.4"), 0);
  EXPECT_EQ(ExecActorCount("nobody"), 0);
}

TEST_F(ActionExecutorTest, DestroyActorHidesMarksAndDeletesOnceThroughTheMarker) {
  Actor* hero = ActorWithAction("hero");
  stActorState state;
  state.offset = 16;
  // Registering a saved state under hero's clone name lets the destroy mark it removed.
  controller->actorStates.Add(hero->GetCloneName(), state);
  int first = -1, second = -1;
  AsEventOf(hero, nullptr, [&] {
    first = ExecDestroyActor("Event Actor");
    second = ExecDestroyActor("Event Actor");
  });
  EXPECT_EQ(first, 1);
  // The second destroy answers 0 because the first already requested destruction.
  EXPECT_EQ(second, 0);
  EXPECT_EQ(ExecDestroyActor("hero"), 0);  // skipped: already being destroyed
  EXPECT_TRUE(controller->actorStates.Find(hero->GetCloneName())->removed);
  EXPECT_FALSE(hero->GetImage()->Visible(0));
  // The actor stays valid until DeliverActorMessages processes the destruction.
  EXPECT_TRUE(controller->IsValidActor(hero));
  controller->DeliverActorMessages();
  EXPECT_FALSE(controller->IsValidActor(hero));
}

TEST_F(ActionExecutorTest, ActivationEventsGoToRealActorsOnly) {
  // hero's table runs script "activated" on an activation event from any actor.
  MakeAction("hero", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventActivationEvent)
                          .EventName("Any Actor")
                          .ScriptName("activated")
                          .Data()});
  Actor* hero = ActorWithAction("hero");
  Actor* sender = ActorWithAction("sender");
  int result = -1;
  AsEventOf(sender, nullptr, [&] { result = ExecSendActivationEvent("hero"); });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(TimesOf("activated").size(), 1u);
  // The script ran once, with hero, not the sender, as its event actor.
  EXPECT_EQ(Ran().back().eventActor, hero);
  // The special names and an unknown name are refused and run nothing more.
  for (const char* pseudo : {"Event Actor", "Collide Actor", "Axis", "nobody"}) {
    AsEventOf(sender, nullptr, [&] { EXPECT_EQ(ExecSendActivationEvent(pseudo), 0) << pseudo; });
  }
  EXPECT_EQ(ExecSendActivationEvent(nullptr), 0);
  EXPECT_EQ(TimesOf("activated").size(), 1u);
}

TEST_F(ActionExecutorTest, ExitAndLoadGamePostTheirEvents) {
  SDL_Event event;
  // Drains any waiting events so that each poll below sees only what the executors post.
  while (SDL_PollEvent(&event)) {
  }
  EXPECT_EQ(ExecExitGame(), 1);
  ASSERT_EQ(SDL_PollEvent(&event), 1);
  EXPECT_EQ(event.type, SDL_QUIT);
  EXPECT_EQ(ExecLoadGame(nullptr), 0);
  EXPECT_EQ(ExecLoadGame("next.game"), 1);
  ASSERT_EQ(SDL_PollEvent(&event), 1);
  // ExecLoadGame posts an event of type 25.
  EXPECT_EQ(event.type, 25);
  // The path to load is kept by the controller, not carried in the event.
  EXPECT_EQ(std::string(controller->gameFileToLoad.GetCharBuf()), "next.game");
}

// The events waiting, taken off the queue: how many of each type.
std::map<int, int> TakeEventsByType() {
  std::map<int, int> counts;
  SDL_Event event;
  while (SDL_PollEvent(&event)) ++counts[event.type];
  return counts;
}

// Counts log lines that report a load request lost to a full queue.
size_t LostLoadRequestsSaid(const tvkLogCapture& log) {
  size_t said = 0;
  for (const tvkLogEntry& entry : log.Entries())
    said += entry.text.find("was lost: the event queue is full") != std::string::npos;
  return said;
}

// A script that asks again and again before the player takes the first
// request (as `while (1) { LoadGame(...); ExitGame(); }` does) leaves one
// load event, for the path named last, and one quit in the queue: the rest
// of the queue stays free.
TEST_F(ActionExecutorTest, RepeatedLoadAndExitRequestsWaitAsOneEventEach) {
  // Start from an empty queue.
  TakeEventsByType();
  tvkLogCapture log;
  // 500 load-and-exit pairs, each answering 1 while the player has not yet taken a request.
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(ExecLoadGame(("game" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(ExecExitGame(), 1);
  }
  // The last request's path is the one kept.
  EXPECT_EQ(std::string(controller->gameFileToLoad.GetCharBuf()), "game499");
  EXPECT_EQ(TakeEventsByType(), (std::map<int, int>{{SDL_QUIT, 1}, {25, 1}}));
  EXPECT_EQ(LostLoadRequestsSaid(log), 0u);
  // Once taken, the next request posts again.
  EXPECT_EQ(ExecLoadGame("again"), 1);
  // A new load event appears only after the pending one has been taken off the queue.
  EXPECT_EQ(TakeEventsByType(), (std::map<int, int>{{25, 1}}));
}

// With the queue full of other events a request cannot be posted: that is
// said once for a run of requests, not once per request; a request posted
// again ends the run, and the next loss is said again.
TEST_F(ActionExecutorTest, ALoadRequestLostToAFullQueueIsSaidOncePerLoss) {
  TakeEventsByType();
  // Pushes user events until SDL_PushEvent fails, then returns how many went in; the assert
  // requires at least one, so the queue is truly full.
  auto fillQueue = [] {
    SDL_Event other = {};
    other.type = SDL_USEREVENT;
    int pushed = 0;
    while (SDL_PushEvent(&other) == 0) ++pushed;
    return pushed;
  };
  ASSERT_GT(fillQueue(), 0);
  tvkLogCapture log;
  // 300 requests lost in a row produce one log line.
  for (int i = 0; i < 300; ++i) ExecLoadGame("lost");
  EXPECT_EQ(LostLoadRequestsSaid(log), 1u);

  SDL_Event taken;
  ASSERT_EQ(SDL_PollEvent(&taken), 1);  // room for one
  // The first request fills the freed slot; the rest fold into that pending event, so nothing is
  // lost and the count stays 1.
  for (int i = 0; i < 300; ++i) ExecLoadGame("posted");
  EXPECT_EQ(LostLoadRequestsSaid(log), 1u);
  std::map<int, int> queued = TakeEventsByType();
  EXPECT_EQ(queued[25], 1);
  EXPECT_EQ(std::string(controller->gameFileToLoad.GetCharBuf()), "posted");

  ASSERT_GT(fillQueue(), 0);
  for (int i = 0; i < 300; ++i) ExecLoadGame("lost again");
  // A new run of losses after a successful post is reported again, bringing the count to 2.
  EXPECT_EQ(LostLoadRequestsSaid(log), 2u);
  // Drain so later tests start with an empty queue.
  TakeEventsByType();
}

}  // namespace
