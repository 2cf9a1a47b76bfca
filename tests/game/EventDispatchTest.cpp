// Event dispatch and the frame step on a controller with actors: keys and
// their history, remapping, Esc and quit, focus and resume, mouse presses
// through hit tests and modal actors, message markers, frame timing and
// per-actor motion.
#include <cstring>
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <climits>

#include "game/ActorMessage.h"
#include "game/GameClock.h"
#include "game/MainLoop.h"
#include "sprite/KrImage.h"
#include "tests/actors/ExecutorTestFixture.h"

namespace {

class EventDispatchTest : public ExecutorTestFixture {
 protected:
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    ResetGameClock();
    DrainEvents();
    controller->gameMode = 1;
    controller->frameRate = 30;
    controller->msPerFrame = 33;
    controller->lastFrameTime = SystemTicks();
    gFrameCounter = 0;
    root->SetPosition(0, 0, false);  // actor coordinates are screen coordinates
    tree->Recompute();
  }
  void TearDown() override {
    controller->gameMode = 0;
    DrainEvents();
    ExecutorTestFixture::TearDown();
  }

  bool Key(Uint8 type, int code) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);  // every byte: {} zeroes only the type
    event.type = type;
    event.key.type = type;
    event.key.keysym.sym = static_cast<SDLKey>(code);
    return controller->HandleEvent(event);
  }
  bool Mouse(Uint8 type, int x, int y, int button = 1) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);  // every byte: {} zeroes only the type
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.x = x;
      event.button.y = y;
      event.button.button = button;
    }
    return controller->HandleEvent(event);
  }
  bool Typed(int type) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);  // every byte: {} zeroes only the type
    event.type = type;
    return controller->HandleEvent(event);
  }
  bool Focus(bool gain) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);  // every byte: {} zeroes only the type
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = gain ? 1 : 0;
    event.active.state = SDL_APPINPUTFOCUS;
    return controller->HandleEvent(event);
  }
  // The events waiting in SDL's queue, taken off it.
  static std::vector<SDL_Event> DrainEvents() {
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) events.push_back(event);
    return events;
  }
  std::vector<int> History() const {
    std::vector<int> keys;
    GlSListIterator<unsigned short> it(controller->keyHistory);
    for (it.Begin(); !it.Done(); it.Next()) keys.push_back(it.Current());
    return keys;
  }
  void Frame(uint32_t ms = 33) {
    clock->Advance(ms);
    controller->RunFrameStep();
  }

  static fixture::Bytes KeyRecord(int code, const char* script, bool noRepeat = false) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(code, noRepeat).ScriptName(script).Data();
  }
  static fixture::Bytes ButtonRecord(int32_t eventKind, const char* script) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, eventKind).MouseButton(1).ScriptName(script).Data();
  }
  int Count(const char* script) const { return static_cast<int>(TimesOf(script).size()); }

  // A running solid square at (x, y) with the records as its Action.
  Actor* Square(const char* name, int x, int y, std::vector<fixture::Bytes> records = {}) {
    if (!records.empty()) MakeAction(name, std::move(records));
    Actor* actor = Running(name, kActorFilledRect);
    actor->GetAction(true);
    actor->SetImageSize(20, 20);
    actor->SetPosition(x, y, false);
    tree->Recompute();
    return actor;
  }
};

TEST_F(EventDispatchTest, TheHistoryKeepsTheTwelveNewestKeysNewestFirst) {
  for (int key = 'a'; key < 'a' + 13; ++key) Key(SDL_KEYDOWN, key);
  std::vector<int> expected;
  for (int key = 'a' + 12; key > 'a'; --key) expected.push_back(key);
  EXPECT_EQ(History(), expected);
  EXPECT_EQ(controller->lastKey, 'a' + 12);
  for (int key = 'a'; key < 'a' + 13; ++key) Key(SDL_KEYUP, key);
  EXPECT_EQ(controller->keysDown.numItems, 0);
}

TEST_F(EventDispatchTest, KeyPressesReachListeningActorsAndEscEndsAStandaloneGameAfterThem) {
  Square("ship", 0, 0, {KeyRecord('x', "fire"), KeyRecord(27, "escape seen")});
  controller->standalone = 1;
  controller->escQuits = 1;
  Key(SDL_KEYDOWN, 'x');
  EXPECT_EQ(Count("fire"), 1);
  EXPECT_TRUE(DrainEvents().empty());
  Key(SDL_KEYDOWN, 27);
  EXPECT_EQ(Count("escape seen"), 1);
  std::vector<SDL_Event> queued = DrainEvents();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].type, SDL_QUIT);
  EXPECT_FALSE(controller->HandleEvent(queued[0]));
  controller->quitGuard = 0;
}

TEST_F(EventDispatchTest, EscWithoutEscQuitsAndQuitOfAGameThatIsNotStandaloneChangeNothing) {
  controller->standalone = 0;
  controller->escQuits = 0;
  Key(SDL_KEYDOWN, 27);
  EXPECT_TRUE(DrainEvents().empty());
  EXPECT_TRUE(Typed(SDL_QUIT));
  EXPECT_EQ(controller->quitGuard, 0);
  EXPECT_TRUE(Typed(SDL_QUIT));
}

// A key remapped by a script while it is held is released as the code it
// was pressed as: nothing stays held.
TEST_F(EventDispatchTest, RemappingAHeldKeyDoesNotLeaveItsOldCodeHeld) {
  Key(SDL_KEYDOWN, 'a');
  EXPECT_TRUE(controller->keysDown.Find(SDLKey('a')));
  controller->RemapKey(SDLKey('a'), SDLKey('b'));
  Key(SDL_KEYUP, 'a');
  EXPECT_EQ(controller->keysDown.numItems, 0);
  // Pressed after the remapping, the key is the new code.
  Key(SDL_KEYDOWN, 'a');
  EXPECT_TRUE(controller->keysDown.Find(SDLKey('b')));
  Key(SDL_KEYUP, 'a');
  EXPECT_EQ(controller->keysDown.numItems, 0);
}

TEST_F(EventDispatchTest, FocusLossSuspendsOnlyAfterTheFirstSecondAndResumeReleasesHeldKeys) {
  Square("ship", 0, 0, {KeyRecord('x', "fire")});
  controller->suspendOnFocusLoss = 1;
  gFrameCounter = 30;  // not above the frame rate
  Focus(false);
  EXPECT_EQ(controller->suspended, 0);
  gFrameCounter = 31;
  Key(SDL_KEYDOWN, 'y');
  Focus(false);
  ASSERT_EQ(controller->suspended, 1);
  // Frozen: the game clock stands, no actor sees a key.
  uint32_t frozen = tvkGetTicks();
  clock->Advance(500);
  EXPECT_EQ(tvkGetTicks(), frozen);
  Key(SDL_KEYDOWN, 'x');
  EXPECT_EQ(Count("fire"), 0);
  Typed(kResumeEvent);
  EXPECT_EQ(controller->suspended, 0);
  EXPECT_GT(tvkGetTicks(), frozen - 1);
  std::vector<SDL_Event> released = DrainEvents();
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].type, SDL_KEYUP);
  EXPECT_EQ(released[0].key.keysym.sym, SDLKey('y'));
  EXPECT_EQ(controller->keysDown.numItems, 0);
}

TEST_F(EventDispatchTest, APressGoesToTheFrontMostActorThatListensForPresses) {
  Actor* back = Square("back", 0, 0, {ButtonRecord(kEventMouseButtonDown, "back pressed")});
  Actor* front = Square("front", 5, 5, {ButtonRecord(kEventMouseButtonDown, "front pressed")});
  GlGrowArray<KrImage*> hits;
  int window = 0;
  tree->HitTestPoint(10, 10, KrNodeTree::kCollectAll, &hits, &window);
  ASSERT_GE(hits.Count(), 2);
  ASSERT_EQ(hits[0], front->GetImage());
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  EXPECT_EQ(Count("front pressed"), 1);
  EXPECT_EQ(controller->buttonDownActor, front);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  front->SetEventMask(kMaskMouseButtonDown, false);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  EXPECT_EQ(Count("front pressed"), 1);
  EXPECT_EQ(Count("back pressed"), 1);
  EXPECT_EQ(controller->buttonDownActor, back);
  // The drag offset is the press in the actor's own coordinates.
  EXPECT_EQ(controller->dragOffsetX, 10);
  EXPECT_EQ(controller->dragOffsetY, 10);
}

TEST_F(EventDispatchTest, AReleaseOverAnActorOutsideTheModalOneGoesToTheModalActor) {
  Actor* dialog = Square("dialog", 100, 100, {ButtonRecord(kEventMouseButtonUp, "dialog released")});
  Square("other", 0, 0, {ButtonRecord(kEventMouseButtonUp, "other released")});
  controller->PushModalActor(dialog);
  Mouse(SDL_MOUSEBUTTONUP, 5, 5);
  EXPECT_EQ(Count("dialog released"), 1);
  EXPECT_EQ(Count("other released"), 0);
  Mouse(SDL_MOUSEBUTTONUP, 300, 200);  // over nothing
  EXPECT_EQ(Count("dialog released"), 2);
}

TEST_F(EventDispatchTest, MotionHoversEntersAndLeavesActors) {
  MakeAction("spot", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventMouseEnter).ScriptName("in").Data(),
                      fixture::ActionRecordBuilder(kActionScriptEditor, kEventMouseLeave).ScriptName("out").Data()});
  Actor* spot = Square("spot", 0, 0);
  Mouse(SDL_MOUSEMOTION, 5, 5);
  EXPECT_EQ(controller->hoveredActor, spot);
  Mouse(SDL_MOUSEMOTION, 6, 6);
  Mouse(SDL_MOUSEMOTION, 200, 200);
  EXPECT_EQ(controller->hoveredActor, nullptr);
  EXPECT_EQ(Count("in"), 1);
  EXPECT_EQ(Count("out"), 1);
  // Paused, motion is not handled.
  controller->PauseGame(true);
  Mouse(SDL_MOUSEMOTION, 5, 5);
  EXPECT_EQ(controller->hoveredActor, nullptr);
  controller->PauseGame(false);
}

TEST_F(EventDispatchTest, MarkersKeepTheActiveActorsAndDestroyOnlyWhenAsked) {
  Actor* a = Running("walker", kActorFilledRect);
  controller->DeliverActorMessages();
  GlSList<Actor*>* list = ActiveActorsByName().Find("walker");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->Find(a));
  controller->PostRemoveActiveActor(a);
  controller->DeliverActorMessages();
  EXPECT_FALSE(ActiveActorsByName().Find("walker"));
  controller->PostMessage(a, a, kMessageDestroyActor, kMessageDestroyActor);
  controller->DeliverActorMessages();
  EXPECT_TRUE(controller->IsValidActor(a));  // not requested
  a->destroyRequested = 1;
  controller->PostMessage(a, a, kMessageDestroyActor, kMessageDestroyActor);
  controller->PostMessage(a, a, 5, 6);  // to a target gone by then: dropped
  controller->DeliverActorMessages();
  EXPECT_FALSE(controller->IsValidActor(a));
  EXPECT_TRUE(controller->registry.messageQueue.Empty());
}

TEST_F(EventDispatchTest, FrameTimeGivesRealFpsAndTheSpeedFactor) {
  struct Case {
    uint32_t ms;
    bool compensation;
    int fps;
    double factor;
  } cases[] = {
      {50, false, 20, 1.0}, {10, false, 30, 1.0},  // capped at the frame rate in play
      {33, true, 30, 1.0},  {20, true, 30, 0.9},   {70, true, 14, 2.0}, {100, true, 10, 3.0},
  };
  for (const Case& c : cases) {
    controller->motionCompensation = c.compensation ? 1 : 0;
    Frame(c.ms);
    EXPECT_EQ(real_fps, c.fps) << c.ms;
    EXPECT_DOUBLE_EQ(controller->speedFactor, c.factor) << c.ms;
  }
  controller->gameMode = 0;  // outside play the measured rate is not capped
  Frame(10);
  EXPECT_EQ(real_fps, 100);
  Frame(0);
  EXPECT_EQ(real_fps, INT_MAX);
}

// Entering play after a long time outside it: the first frame measures from
// the mode change, so motion compensation gives 1, not hundreds.
TEST_F(EventDispatchTest, TheFirstFrameAfterAModeChangeHasAnOrdinarySpeedFactor) {
  controller->gameMode = 0;
  controller->motionCompensation = 1;
  clock->Advance(20000);
  ASSERT_TRUE(controller->SetGameMode(true));
  controller->motionCompensation = 1;
  controller->msPerFrame = 33;
  Frame(33);
  EXPECT_DOUBLE_EQ(controller->speedFactor, 1.0);
  clock->Advance(5000);
  ASSERT_TRUE(controller->SetGameMode(false));
  ASSERT_TRUE(controller->SetGameMode(true));
  controller->msPerFrame = 33;
  Frame(40);
  EXPECT_DOUBLE_EQ(controller->speedFactor, 1.0);
}

TEST_F(EventDispatchTest, VelocitiesMoveActorsByTheSpeedFactorEachFrame) {
  Actor* ball = Square("ball", 10, 20);
  ball->Vars()->xvelocity = 3;
  ball->Vars()->yvelocity = -2;
  Frame();
  Frame();
  EXPECT_DOUBLE_EQ(ball->Vars()->x, 16);
  EXPECT_DOUBLE_EQ(ball->Vars()->y, 16);
  controller->motionCompensation = 1;
  Frame(99);  // three frame periods
  EXPECT_DOUBLE_EQ(ball->Vars()->x, 25);
  EXPECT_DOUBLE_EQ(ball->Vars()->y, 10);
  EXPECT_EQ(gFrameCounter, 3u);
}

// An actor whose Draw Actor event deletes actors: itself and others of its
// name that come later in the same frame.
class DeletingActor : public Actor {
 public:
  explicit DeletingActor(const char* name)
      : Actor(tvkString(name), nullptr, kActorFilledRect, 20, 20, false, nullptr, false, -1) {}
  std::vector<Actor*> victims;
  void OnDrawActor() override {
    std::vector<Actor*> doomed;
    doomed.swap(victims);
    for (Actor* actor : doomed) delete actor;
  }
};

// Actors deleted by an event in the middle of the frame step are neither
// updated nor touched again (the sanitizer build sees any touch), and the
// others of the frame go on: a survivor after them still moves.
TEST_F(EventDispatchTest, ActorsDeletedByAnEventDuringTheFrameStepAreLeftAlone) {
  DeletingActor* deleter = new DeletingActor("walker");
  deleter->Activate();
  Actor* later = Square("walker", 0, 0);
  Actor* survivor = Square("walker", 10, 20);
  survivor->Vars()->xvelocity = 3;
  deleter->victims = {later, deleter};
  controller->DeliverActorMessages();
  Frame();
  EXPECT_FALSE(controller->IsValidActor(deleter));
  EXPECT_FALSE(controller->IsValidActor(later));
  ASSERT_TRUE(controller->IsValidActor(survivor));
  EXPECT_DOUBLE_EQ(survivor->Vars()->x, 13);
  Frame();
  EXPECT_DOUBLE_EQ(survivor->Vars()->x, 16);
}

TEST_F(EventDispatchTest, HeldKeysRepeatEachFrameExceptForNoRepeatRecords) {
  Square("ship", 0, 0, {KeyRecord('x', "thrust"), KeyRecord('x', "once", true)});
  Key(SDL_KEYDOWN, 'x');
  Frame();
  Frame();
  EXPECT_EQ(Count("thrust"), 3);
  EXPECT_EQ(Count("once"), 1);
  Key(SDL_KEYUP, 'x');
  Frame();
  EXPECT_EQ(Count("thrust"), 3);
}

TEST_F(EventDispatchTest, ActorsPendingDeletionGoAfterTenSeconds) {
  Actor* doomed = Running("doomed", kActorFilledRect);
  controller->registry.pendingDeletions.Add(doomed, tvkGetTicks());
  Frame(10000 - 1);
  EXPECT_TRUE(controller->IsValidActor(doomed));
  Frame(2);
  EXPECT_FALSE(controller->IsValidActor(doomed));
  EXPECT_EQ(controller->registry.pendingDeletions.numItems, 0);
}

TEST_F(EventDispatchTest, APausedGameRunsNoFrames) {
  Actor* ball = Square("ball", 0, 0);
  ball->Vars()->xvelocity = 1;
  controller->PauseGame(true);
  Frame();
  EXPECT_EQ(ball->Vars()->x, 0);
  EXPECT_EQ(gFrameCounter, 0u);
  controller->PauseGame(false);
  Frame();
  EXPECT_EQ(ball->Vars()->x, 1);
}

TEST_F(EventDispatchTest, TheViewActorIsKeptAtTheScreenOrigin) {
  Actor* view = Running("view", kActorView);
  controller->viewActor = view;
  view->SetPosition(40, 25, false);
  Frame();
  EXPECT_EQ(root->GetImageX(), -40);
  EXPECT_EQ(root->GetImageY(), -25);
}

}  // namespace
