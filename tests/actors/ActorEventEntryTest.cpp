// The actor's event switches and the editor's mouse capture: the collision
// bit and the collision state keep the collision-actor set in step with the
// Action's collision events; a press near a rectangle's corner captures it
// for a resize, one in its middle asks for a drag.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/Text.h"
#include "sprite/KrImage.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/actors/TextTestSupport.h"

namespace {

// The two helpers read the controller's registry directly: the queued messages and the
// collision-actor set, not the actor's own view of them.
class ActorEventEntryTest : public ExecutorTestFixture {
 protected:
  // Walks the whole message queue and counts messages aimed at this actor whose value1 and value2
  // both equal kMessageRemoveCollisionActor, so any marker still undelivered is counted.
  int RemovalMarkersFor(Actor* actor) {
    int count = 0;
    GlSListIterator<ActorMessage*> it(controller->registry.messageQueue);
    for (it.Begin(); !it.Done(); it.Next()) {
      ActorMessage* m = it.Current();
      if (m->target == actor && m->value1 == kMessageRemoveCollisionActor &&
          m->value2 == kMessageRemoveCollisionActor)
        ++count;
    }
    return count;
  }
  bool InCollisionSet(Actor* actor) {
    return controller->registry.collisionActors.Find(actor) != nullptr;
  }
};

TEST_F(ActorEventEntryTest, TheCollisionBitFollowsTheActionsCollisionEvents) {
  // Only hero's Action carries a collision event; calm gets no such record, which is why its bit
  // alone never puts it in the set.
  MakeAction("hero", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                          .Collision("Any Actor", 0, false)
                          .ScriptName("hit")
                          .Data()});
  Actor* hero = ActorWithAction("hero");
  Actor* calm = ActorWithAction("calm");
  // Clearing the bit queues exactly one removal marker; the registry set drops hero only once
  // DeliverActorMessages hands the marker over.
  hero->SetEventMask(kMaskCollision, false);
  EXPECT_FALSE(hero->InCollisionSet());
  EXPECT_EQ(RemovalMarkersFor(hero), 1);
  controller->DeliverActorMessages();
  EXPECT_FALSE(InCollisionSet(hero));
  // Setting the bit again adds hero to the set at once, with no delivery step in between.
  hero->SetEventMask(kMaskCollision, true);
  EXPECT_TRUE(hero->InCollisionSet());
  EXPECT_TRUE(InCollisionSet(hero));
  calm->SetEventMask(kMaskCollision, true);
  EXPECT_FALSE(calm->InCollisionSet());
  EXPECT_FALSE(InCollisionSet(calm));
  // Other bits leave the set alone.
  hero->SetEventMask(kMaskTimer, false);
  EXPECT_EQ(RemovalMarkersFor(hero), 0);
}

TEST_F(ActorEventEntryTest, TheCollisionStateNeedsTheBitAndCollisionEvents) {
  MakeAction("hero", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                          .Collision("Any Actor", 0, false)
                          .ScriptName("hit")
                          .Data()});
  Actor* hero = ActorWithAction("hero");
  // Turning the collision state off zeroes collisionEnabled and queues a removal marker, just as
  // clearing the bit does.
  hero->SetCollisionState(false);
  EXPECT_EQ(hero->collisionEnabled, 0);
  EXPECT_EQ(RemovalMarkersFor(hero), 1);
  controller->DeliverActorMessages();
  hero->SetEventMask(kMaskCollision, false);
  controller->DeliverActorMessages();
  // With the state on but the bit off, hero stays out of the set; it joins only when both are on
  // and its Action has collision events.
  hero->SetCollisionState(true);
  EXPECT_FALSE(InCollisionSet(hero));  // the bit is off
  hero->SetEventMask(kMaskCollision, true);
  EXPECT_TRUE(InCollisionSet(hero));
}

TEST_F(ActorEventEntryTest, CornerPressesCaptureARectangleAndTheMiddleDrags) {
  Actor* box = Running("box", kActorFilledRect);
  KrImage* image = box->GetImage();
  image->CalcCompositeFromRoot(0);
  int left = image->CompositePlacement(0).x.ToInt();
  int top = image->CompositePlacement(0).y.ToInt();
  int w = box->GetWidth(), h = box->GetHeight();
  // Sizes over 40 keep the corner zones and the middle point apart, so each case tests one zone.
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  // Corners count 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; each press lands a few
  // pixels inside its corner.
  struct {
    int x, y;
    int corner;  // -1: the middle
  } cases[] = {{left + 2, top + 2, 0},
               {left + w - 3, top + 3, 1},
               {left + 1, top + h - 2, 2},
               {left + w - 1, top + h - 1, 3},
               {left + w / 2, top + h / 2, -1}};
  for (const auto& c : cases) {
    // Resetting the capture before each press keeps an earlier corner capture from being checked
    // again.
    Actor::capturedActor = nullptr;
    bool drag = box->OnMouseButtonDown(c.x, c.y, 1);
    EXPECT_EQ(drag, c.corner < 0) << c.x << "," << c.y;
    if (c.corner >= 0) {
      EXPECT_EQ(Actor::capturedActor, box);
      EXPECT_EQ(box->cornerMode, c.corner);
    } else {
      EXPECT_EQ(Actor::capturedActor, nullptr);
    }
  }
  // The last case, the middle press, sets pressX to its x, left + w / 2.
  EXPECT_EQ(box->pressX, left + w / 2);
  // Any actor's button-up ends the capture.
  box->OnMouseButtonDown(left + 2, top + 2, 1);
  Actor::ReleaseCapturedMouse();
  EXPECT_EQ(Actor::capturedActor, nullptr);
  // Sprites take no editor press; in play the Action decides.
  Actor* sprite = Running("sprite", kActorSprite);
  EXPECT_FALSE(sprite->OnMouseButtonDown(left + 2, top + 2, 1));
  // In play (gameMode 1) the same corner press neither asks for a drag nor captures.
  controller->gameMode = 1;
  EXPECT_FALSE(box->OnMouseButtonDown(left + 2, top + 2, 1));
  EXPECT_EQ(Actor::capturedActor, nullptr);
  controller->gameMode = 0;
}

TEST_F(ActorEventEntryTest, ACapturedActorThatIsGoneIsForgotten) {
  Actor* box = Running("box", kActorFilledRect);
  // capturedActor still points at the deleted box; the release and the move that follow must clear
  // it and not act on it.
  Actor::capturedActor = box;
  delete box;
  Actor::ReleaseCapturedMouse();
  Actor::SendMouseMoveToCaptured(1, 1);
  EXPECT_EQ(Actor::capturedActor, nullptr);
}

TEST_F(ActorEventEntryTest, ATextSetWhileHiddenIsShownAtTheFirstDrawInView) {
  KrFontResource* font = ttest::HoldFont(stage);
  ASSERT_TRUE(font);
  Actor* board = Running("board", kActorCanvas);
  board->SetText(board->CreateText(tvkString("..."), 0, 0, 3, 255, 255, 255,
                                   tvkString(ttest::kFontName), 32, 94, false, false, false,
                                   false, 0, 0, 0));
  ASSERT_NE(board->text, nullptr);
  // Three digits pad the number 7 to "007".
  board->textDigits = 3;
  // While the actor is hidden, applying the block only sets textChangePending and leaves the shown
  // string as it was.
  board->SetVisibility(0);
  board->FillVariableBlock(stActorVars::kUsesEverything);
  board->Vars()->textNumber = 7;
  board->ApplyVariableBlock(stActorVars::kUsesEverything);
  ASSERT_EQ(board->textChangePending, 1);
  board->OnDrawActor();  // still hidden: nothing yet
  EXPECT_STREQ(board->text->GetString().GetCharBuf(), "...");
  board->SetVisibility(1);
  board->OnDrawActor();
  EXPECT_STREQ(board->text->GetString().GetCharBuf(), "007");
  EXPECT_EQ(board->textChangePending, 0);
  // Once: a later draw does not show the block's text again.
  strcpy(board->Vars()->text, "later");
  board->OnDrawActor();
  EXPECT_STREQ(board->text->GetString().GetCharBuf(), "007");
  ttest::ReleaseFont(font);  // the Text holds it until its actor goes
}

}  // namespace
