// Game-data actors (their built-in animations and event filters), the Axis
// (the world origin at the screen centre, grid snapping, zoom) and the
// activation-events canvas it owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActivationEventsCanvas.h"
#include "actors/ActorEdit.h"
#include "actors/SlowCanvas.h"
#include "actors/Text.h"
#include "foundation/ReadingSettings.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActionTestSupport.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/actors/TextTestSupport.h"

using action_test::Log;
using fixture::ActionRecordBuilder;
using Names = std::vector<std::string>;

namespace {

class ActorEditTest : public ActorTestFixture {
 protected:
  // The same seam as ActionTest, on top of the actor fixture: scrambled, prefixed strings and the
  // recording hooks, with the log emptied first.
  void SetUp() override {
    ActorTestFixture::SetUp();
    savedVersion = GetGameFileVersion();
    SetStringsScrambled(true);
    SetStreamStringPrefixed(true);
    Log() = action_test::ScriptLog();
    hooks = new ScopedActionScriptHooks(action_test::RecordingHooks());
  }
  // Play flags are cleared and actors deleted before any Action. The hooks are removed before the
  // settings go back, and the actor fixture tears down last.
  void TearDown() override {
    controller->gameMode = 0;
    controller->standalone = 0;
    DeleteAllActors();
    // Only Actions that no actor still references are deleted here.
    Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
      if (action->GetReferenceCount() == 0) delete action;
    });
    delete hooks;
    SetGameFileVersion(savedVersion);
    SetStringsScrambled(false);
    SetStreamStringPrefixed(false);
    ActorTestFixture::TearDown();
  }
  // An Action of the name whose records run scripts named after their
  // events: "key", "up", "press", "draw", "enter".
  void MakeEventAction(const char* name) {
    // Each record runs on its own event. The key records use key 97 and the press record uses
    // button 1, the same values the tests send.
    fixture::ActionTable table;
    table.name = name;
    table.records = {
        ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(97).ScriptName("key").Data(),
        ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(97).ScriptName("up").Data(),
        ActionRecordBuilder(kActionScriptEditor, kEventMouseButtonDown).MouseButton(1).ScriptName("press").Data(),
        ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("draw").Data(),
        ActionRecordBuilder(kActionScriptEditor, kEventMouseEnter).ScriptName("enter").Data(),
    };
    fixture::ByteWriter out;
    fixture::WriteActionTable(out, table, 50);
    // Set before Load, so the bytes are read as version 50, the version they were written for.
    SetGameFileVersion(50);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    // The pointer is not kept: the actor of this name finds the Action through GetAction, and
    // TearDown deletes whatever is left unreferenced.
    Action* action = new Action;
    action->Load(stream);
    tvkRWclose(stream);
  }
  ActorEdit* Loaded(const char* name, int kind = kActorFilledRect) {
    // A 30 x 30 actor of the given kind with no parent and the view flag off.
    return new ActorEdit(tvkString(name), nullptr, false, kind, 30, 30);
  }

  uint32_t savedVersion = 0;
  ScopedActionScriptHooks* hooks = nullptr;
};

TEST_F(ActorEditTest, EventsAreFilteredByGameModeStandaloneAndRunning) {
  // Each row gives the flags, the scripts that ran in call order, and whether the press was taken.
  // press and draw run only in game mode. key, up and enter need standalone, and the last row
  // shows they also need a running actor. The press is taken only outside game mode.
  struct Case {
    bool gameMode, standalone, running;
    Names ran;
    bool pressTaken;
  } cases[] = {
      {false, false, true, {}, true},
      {false, true, true, {"key", "up", "enter"}, true},
      {true, false, true, {"press", "draw"}, false},
      {true, true, true, {"key", "up", "press", "draw", "enter"}, false},
      {true, true, false, {"press", "draw"}, false},
  };
  for (const Case& c : cases) {
    MakeEventAction("door");  // the last actor of the name takes its Action along
    ActorEdit* door = Loaded("door");
    ASSERT_TRUE(door->GetAction(false));
    if (c.running) door->Activate();
    controller->gameMode = c.gameMode;
    controller->standalone = c.standalone;
    // Emptied on each pass, so a row sees only its own runs.
    Log() = action_test::ScriptLog();
    door->OnKeyDown(97, 0);
    door->OnKeyUp(97);
    bool taken = door->OnMouseButtonDown(5, 5, 1);
    door->OnDrawActor();
    door->OnMouseEnter(5, 5);
    EXPECT_EQ(Log().names, c.ran) << c.gameMode << c.standalone << c.running;
    EXPECT_EQ(taken, c.pressTaken) << c.gameMode << c.standalone << c.running;
    EXPECT_EQ(door->GetToolTip(), nullptr);
    controller->gameMode = 0;
    controller->standalone = 0;
    // Deleted on each pass, so the next MakeEventAction gives a new door its own Action.
    delete door;
  }
}

TEST_F(ActorEditTest, OutsidePlayTheActorsOwnCursorIsGiven) {
  ActorEdit* door = Loaded("door");
  EXPECT_EQ(door->GetCursor(), &door->cursor);
}

TEST_F(ActorEditTest, ASpriteActorHasIconAndTextFirst) {
  ActorEdit* hero = Loaded("hero", kActorSprite);
  EXPECT_TRUE(hero->IsLoaded());
  // Indexes 0 and 1 name the built-in icon and text, yet GetAnimationCount still reports 0.
  EXPECT_EQ(std::string(hero->GetAnimationName(0, nullptr).GetCharBuf()), "icon");
  EXPECT_EQ(std::string(hero->GetAnimationName(1, nullptr).GetCharBuf()), "text");
  EXPECT_EQ(hero->GetAnimationCount(), 0);
  EXPECT_EQ(hero->GetImageX(), 0);
  EXPECT_EQ(hero->GetImageY(), 0);
  // Other kinds take no animations.
  ActorEdit* board = Loaded("board", kActorCanvas);
  // A canvas has no animation at index 0, so the name is empty.
  EXPECT_EQ(board->GetAnimationName(0, nullptr).length, 0);
  // The view flag makes a view whatever the kind.
  ActorEdit* view = new ActorEdit(tvkString("view"), nullptr, true, kActorSprite, 0, 0);
  EXPECT_EQ(view->GetKind(), kActorView);
  EXPECT_TRUE(view->IsView());
}

TEST_F(ActorEditTest, RemovingTheTextBringsTheIconBack) {
  // Held for the whole test and released only after the actor that used it is deleted.
  KrFontResource* font = ttest::HoldTextFont(stage);
  ASSERT_TRUE(font);
  ActorEdit* hero = Loaded("hero", kActorSprite);
  // Two characters, so textDigits becomes 2 once the text is set.
  Text* text = hero->CreateText(tvkString("OO"), 0, 0, 3, 255, 255, 255,
                                tvkString(ttest::kTextFontName), 32, 94, false, false, false,
                                false, 0, 0, 0);
  ASSERT_TRUE(text);
  hero->SetText(text);
  EXPECT_EQ(std::string(hero->currentAnimation.GetCharBuf()), "text");
  EXPECT_EQ(hero->textDigits, 2);
  // Clearing the text drops it and its list, zeroes the digits, brings back the icon animation and
  // leaves collision on.
  hero->SetText(nullptr);
  EXPECT_EQ(std::string(hero->currentAnimation.GetCharBuf()), "icon");
  EXPECT_EQ(hero->text, nullptr);
  EXPECT_EQ(hero->texts.Count(), 0);
  EXPECT_EQ(hero->textDigits, 0);
  EXPECT_EQ(hero->collisionEnabled, 1);
  delete hero;
  ttest::ReleaseFont(font);
}

TEST_F(ActorEditTest, TheAxisPutsTheWorldOriginAtTheScreenCentre) {
  Axis* axis = Axis::Instance();
  // The Axis is the fixture's root actor.
  ASSERT_EQ(axis, root);
  EXPECT_EQ(axis->GetImageX(), kScreenWidth / 2);
  EXPECT_EQ(axis->GetImageY(), kScreenHeight / 2);
  axis->GetImage()->CalcCompositeFromRoot(0);
  const KrBounds& b = axis->GetImage()->Bounds(0);
  // Its bounds cover the whole screen, from 0, 0 to the last pixel in each axis.
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.ymin, 0);
  EXPECT_EQ(b.xmax, kScreenWidth - 1);
  EXPECT_EQ(b.ymax, kScreenHeight - 1);
  // A world point lands that far from the centre.
  Actor* marker = Make("marker");
  marker->SetPosition(-7, 12, false);
  marker->GetImage()->CalcCompositeFromRoot(0);
  // Both offsets add to the centre, so world y grows downward: y 12 lands 12 pixels below the
  // centre.
  EXPECT_EQ(marker->GetImage()->CompositePlacement(0).x.ToInt(), kScreenWidth / 2 - 7);
  EXPECT_EQ(marker->GetImage()->CompositePlacement(0).y.ToInt(), kScreenHeight / 2 + 12);
  EXPECT_DOUBLE_EQ(axis->zoom, 1.0);
  EXPECT_EQ(axis->GetCursor(), nullptr);
  EXPECT_FALSE(axis->OnMouseButtonDown(1, 1, 1));
}

TEST_F(ActorEditTest, GridSnapMovesPointsToTheNearestLine) {
  Axis* axis = Axis::Instance();
  // Grid lines lie 20 apart at zoom 1, counted from the Axis position.
  axis->SetPosition(160, 100, false);  // grid lines at x = 160 + 20k
  struct Case {
    uint8_t shown, snap;
    double zoom;
    int x, y, wantX, wantY;
  } cases[] = {
      {0, 1, 1.0, 173, 0, 173, 0},   // default: the grid is not shown
      {1, 0, 1.0, 173, 0, 173, 0},   // not snapping
      {1, 1, 1.0, 173, 0, 180, 0},   // 173 rounds up to 180
      {1, 1, 1.0, 169, 0, 160, 0},   // 169 down to 160
      {1, 1, 1.0, 170, 109, 180, 100},  // half way goes up; y lines at 100 + 20k
      {1, 1, 0.01, 173, 5, 173, 5},  // a step of 0 pixels snaps nothing
  };
  for (const Case& c : cases) {
    axis->gridShown = c.shown;
    axis->gridSnap = c.snap;
    axis->zoom = c.zoom;
    // Copies are used, since SnapToGrid writes its result through the pointers.
    int x = c.x, y = c.y;
    axis->SnapToGrid(&x, &y);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
  // Zoom is put back to 1 so later code starts unzoomed.
  axis->zoom = 1.0;
}

TEST_F(ActorEditTest, ZoomHasAFloorAndKeepsTheCentrePointInPlace) {
  Axis* axis = Axis::Instance();
  // 0.01 is raised to the floor 0.03125, which is 1/32.
  axis->SetZoom(0.01);
  EXPECT_DOUBLE_EQ(axis->zoom, 0.03125);
  axis->SetZoom(1.0);
  // With the root at screen 100, 80, the screen centre 160, 120 is local 60, 40.
  axis->SetPosition(100, 80, false);  // the root's position is on the screen
  axis->GetImage()->CalcCompositeFromRoot(0);
  FixedPoint before[2];
  axis->GetImage()->ScreenToLocal(160, 120, before, 0);
  EXPECT_EQ(before[0].ToInt(), 60);
  EXPECT_EQ(before[1].ToInt(), 40);
  // Zooming to 2 keeps the centre point at local 60, 40.
  axis->SetZoom(2.0);
  axis->GetImage()->CalcCompositeFromRoot(0);
  FixedPoint after[2];
  axis->GetImage()->ScreenToLocal(160, 120, after, 0);
  EXPECT_EQ(after[0].ToInt(), 60);
  EXPECT_EQ(after[1].ToInt(), 40);
}

TEST_F(ActorEditTest, TheActivationCanvasNeverTakesTheMouse) {
  ActivationEventsCanvas* canvas = ActivationEventsCanvas::Instance();
  ASSERT_TRUE(canvas);
  // The canvas is the one the Axis owns.
  EXPECT_EQ(canvas, Axis::Instance()->EventsCanvas());
  EXPECT_EQ(canvas->GetToolTip(), nullptr);
  EXPECT_FALSE(canvas->ContainsPoint(10, 10));
  EXPECT_FALSE(canvas->OnMouseButtonDown(10, 10, 1));
  // Over the whole screen, yet no hit anywhere.
  GlGrowArray<KrImage*> hits;
  // HitTest finds nothing at 5, 5, even though the canvas image covers the screen.
  EXPECT_FALSE(canvas->GetImage()->HitTest(5, 5, 0, &hits, 0));
  EXPECT_EQ(hits.Count(), 0);
  EXPECT_FALSE(ActivationEventsCanvas::ShowsActor(tvkString("door")));
  ActivationEventsCanvas::ClearLines();
  EXPECT_EQ(ActivationEventsCanvas::LineCount(), 0);
}

TEST_F(ActorEditTest, AHoveredLinkGivesItsToolTip) {
  ActivationEventsCanvas* canvas = ActivationEventsCanvas::Instance();
  stAction record;
  // target holds the receiver and frameAnimation the sender, as the tip's From and To lines show.
  record.actionKind = kActionActivationEvent;
  strcpy(record.target, "lamp");
  strcpy(record.frameAnimation, "switch.0");
  record.event.kind = kEventKeyDown;
  canvas->SetHoveredAction(&record);
  std::string tip = canvas->GetToolTip();
  // rfind at position 0 checks that the tip starts with the heading, sender and receiver lines;
  // the event follows on an "On:" line.
  EXPECT_EQ(tip.rfind("Send Activation Event: \nFrom: switch.0\n  To: lamp\n", 0), 0u) << tip;
  EXPECT_NE(tip.find("\n  On: Key Down"), std::string::npos) << tip;
  // Outside play the hovered link is forgotten when the mouse moves.
  canvas->ContainsPoint(0, 0);
  EXPECT_EQ(canvas->GetToolTip(), nullptr);
}

}  // namespace

namespace {

// The release of a press redraws a canvas actor that took it (its masks
// are rebuilt from the pixels), in any mode; the pressed actor is
// forgotten either way.
TEST_F(ActorEditTest, AReleasedCanvasIsRedrawn) {
  ActorEdit* slate = Loaded("slate", kActorCanvas);
  ActorEdit* other = Loaded("other", kActorCanvas);
  KrCanvasResource* resource = slate->GetCanvasResource();
  ASSERT_TRUE(resource);
  // Asking for the mask builds one, so the count is 1 before any release.
  ASSERT_TRUE(resource->GetPixelMask(slate->GetImage(), 0));
  ASSERT_EQ(resource->MaskCount(), 1);
  // Another actor holds the press; slate's release must still clear capturedActor.
  Actor::capturedActor = other;
  slate->OnMouseButtonUp(1, 1, 1);
  EXPECT_EQ(resource->MaskCount(), 1);  // another actor took the press
  EXPECT_EQ(Actor::capturedActor, nullptr);
  // With slate holding the press, the release drops its mask, so the count falls to 0 and the mask
  // is rebuilt from the pixels when next needed.
  Actor::capturedActor = slate;
  slate->OnMouseButtonUp(1, 1, 1);
  EXPECT_EQ(resource->MaskCount(), 0);
  EXPECT_EQ(Actor::capturedActor, nullptr);
}

// The authoring tool's duplicate of an actor: the next clone of the name,
// where the source is and looking like it, sharing its Action, out of play.
TEST_F(ActorEditTest, AnEditingCopyLooksLikeItsSourceAndStaysOutOfPlay) {
  MakeEventAction("crate");
  ActorEdit* source = Loaded("crate", kActorFilledRect);
  ASSERT_TRUE(source->GetAction(false));
  source->SetImageSize(50, 40);
  source->SetPosition(12, -7, false);
  // Depth, transparency and colour are set both in the field and on the image, so the copy is
  // checked against each.
  source->depth = 30123;
  source->GetImage()->SetDepth(30123);
  source->transparency = 0.25;
  source->SetTransparency(0.25);
  source->color = 0x102030;
  source->SetColor(0x10, 0x20, 0x30);
  source->createAtStart = 1;
  source->expectedSenders = 3;

  // The source is crate.0, so the copy takes the next clone index and becomes crate.1.
  ActorEdit* copy = ActorEdit::CreateEditingCopy(source);
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, source);
  EXPECT_EQ(CloneNameOf(source), "crate.0");
  EXPECT_EQ(CloneNameOf(copy), "crate.1");
  EXPECT_TRUE(copy->IsLoaded());
  EXPECT_FALSE(copy->IsRunning());
  EXPECT_EQ(copy->GetParent(), source->GetParent());
  EXPECT_EQ(copy->GetAction(), source->GetAction());
  EXPECT_EQ(copy->GetImageX(), 12);
  EXPECT_EQ(copy->GetImageY(), -7);
  EXPECT_EQ(copy->originX, 12);
  EXPECT_EQ(copy->originY, -7);
  EXPECT_EQ(copy->GetWidth(), 50);
  EXPECT_EQ(copy->GetHeight(), 40);
  EXPECT_EQ(copy->depth, 30123);
  EXPECT_EQ(copy->GetImage()->Depth(), 30123);
  EXPECT_EQ(copy->transparency, 0.25);
  EXPECT_DOUBLE_EQ(copy->GetTransparency(), source->GetTransparency());
  EXPECT_EQ(copy->color, 0x102030u);
  EXPECT_EQ(copy->createAtStart, 1);
  EXPECT_EQ(copy->expectedSenders, 3);
  // Outside play the copy takes a press without running its actions.
  EXPECT_TRUE(copy->OnMouseButtonDown(1, 1, 1));
  EXPECT_TRUE(Log().names.empty());
}

// Clearing a game deletes editing copies; the actors loaded from the game
// data stay.
TEST_F(ActorEditTest, ClearingTheGameDeletesEditingCopiesOnly) {
  ActorEdit* source = Loaded("crate");
  ActorEdit* copy = ActorEdit::CreateEditingCopy(source);
  // A copy of a copy is also an editing copy, and it takes the next index, crate.2.
  ActorEdit* copyOfCopy = ActorEdit::CreateEditingCopy(copy);
  ASSERT_TRUE(copy && copyOfCopy);
  EXPECT_EQ(source->editingCopy, 0);
  EXPECT_EQ(copy->editingCopy, 1);
  EXPECT_EQ(CloneNameOf(copyOfCopy), "crate.2");
  // The loaded source survives, both copies become invalid, and crate's list ends up holding only
  // the source.
  controller->ClearGame();
  EXPECT_TRUE(controller->IsValidActor(source));
  EXPECT_FALSE(controller->IsValidActor(copy));
  EXPECT_FALSE(controller->IsValidActor(copyOfCopy));
  EXPECT_EQ(ListOf("crate"), std::vector<Actor*>({source}));
}

TEST_F(ActorEditTest, AnActorWithoutParentHasNoEditingCopy) {
  // Built with no parent; CreateEditingCopy gives null for it, as it does for a null source.
  Actor* floating = new Actor(tvkString("aid"), nullptr, kActorFilledRect, 10, 10, true, nullptr, false, -1);
  ASSERT_EQ(floating->GetParent(), nullptr);
  EXPECT_EQ(ActorEdit::CreateEditingCopy(floating), nullptr);
  EXPECT_EQ(ActorEdit::CreateEditingCopy(nullptr), nullptr);
  delete floating;
}

}  // namespace
