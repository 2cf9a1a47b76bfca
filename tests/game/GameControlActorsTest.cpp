// The controller with real actors: clearing a game, the modal input test,
// and the properties that reach the Axis and the view.
#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

using GameControlActors = ActorTestFixture;

// ClearGame deletes every running actor, its children included, but keeps loaded actors and the
// root Axis. It also drops running names from the name index and puts ActorDepthCounter back to 0,
// which was set to 17 to show the reset.
TEST_F(GameControlActors, ClearGameDeletesRunningActorsAndKeepsLoadedOnes) {
  Actor* running = Running("ship");
  Actor* runningChild = Running("flame", kActorFilledRect, running);
  Actor* loaded = Make("rock");
  ActorDepthCounter = 17;
  controller->ClearGame();
  EXPECT_FALSE(controller->IsValidActor(running));
  EXPECT_FALSE(controller->IsValidActor(runningChild));
  EXPECT_TRUE(controller->IsValidActor(loaded));
  EXPECT_TRUE(controller->IsValidActor(root));
  EXPECT_EQ(controller->axis, root);
  EXPECT_EQ(ActorsByName().Find(tvkString("ship")), nullptr);
  EXPECT_EQ(ListOf("rock"), std::vector<Actor*>({loaded}));
  EXPECT_EQ(ActorDepthCounter, 0);
  // A second ClearGame on an already cleared game must leave the loaded actor valid.
  controller->ClearGame();  // harmless a second time
  EXPECT_TRUE(controller->IsValidActor(loaded));
  // The loaded actor, the Axis and the Axis's activation-events canvas.
  EXPECT_EQ(controller->registry.liveActors.numItems, 3);
}

// Once a modal actor is pushed, input is accepted only by that actor and its descendants at any
// depth. The root, a null pointer and the special event-target value are all refused.
TEST_F(GameControlActors, ModalActorTakesInputForItselfAndItsDescendantsOnly) {
  Actor* dialog = Running("dialog");
  Actor* button = Running("button", kActorFilledRect, dialog);
  Actor* knob = Running("knob", kActorFilledRect, button);
  Actor* outsider = Running("ship");
  EXPECT_TRUE(controller->AcceptsInput(outsider));
  controller->PushModalActor(dialog);
  EXPECT_TRUE(controller->AcceptsInput(dialog));
  EXPECT_TRUE(controller->AcceptsInput(button));
  EXPECT_TRUE(controller->AcceptsInput(knob));
  EXPECT_FALSE(controller->AcceptsInput(outsider));
  EXPECT_FALSE(controller->AcceptsInput(root));
  EXPECT_FALSE(controller->AcceptsInput(nullptr));
  // kEventActorTarget is a reserved pointer value, not a real actor, so AcceptsInput must refuse
  // it without treating it as one.
  EXPECT_FALSE(controller->AcceptsInput(reinterpret_cast<Actor*>(kEventActorTarget)));
}

// SetGameProperties takes its values by position. Here 640 and 480 set the width and height of
// both the Axis and the view actor, 60 becomes the frame rate, and the colour is both the
// controller's background and the stage's fill colour for index 0.
TEST_F(GameControlActors, PropertiesReachTheAxisAndTheView) {
  Actor* view = Running("view", kActorView);
  controller->SetGameProperties(640, 480, 60, 0, 44100, 1, 8, 1, tvkString(), tvkString("Title"), 0,
                                KrColor::Make(1, 2, 3), 1, 20, 1);
  EXPECT_EQ(static_cast<Axis*>(root)->GameWidth(), 640);
  EXPECT_EQ(view->GetWidth(), 640);
  EXPECT_EQ(view->GetHeight(), 480);
  EXPECT_EQ(controller->frameRate, 60);
  EXPECT_TRUE(controller->backgroundColor == KrColor::Make(1, 2, 3));
  EXPECT_TRUE(stage->FillColor(0) == KrColor::Make(1, 2, 3));
}

}  // namespace
