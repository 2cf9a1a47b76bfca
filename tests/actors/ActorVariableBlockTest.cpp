// The actor variable block: its layout in script memory, filling it before a
// script runs and applying what a script changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "actors/Path.h"
#include "actors/Text.h"
#include "tests/actors/TextTestSupport.h"
#include "actors/stActorVars.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

// Offsets as scripts address them (hand-laid from the block's table).
TEST(ActorVarsLayout, FieldsSitAtTheirScriptOffsets) {
  struct Field {
    const char* name;
    size_t offset, expected, size, expectedSize;
  } fields[] = {
      {"x", offsetof(stActorVars, x), 0, sizeof(double), 8},
      {"y", offsetof(stActorVars, y), 8, sizeof(double), 8},
      {"xprevious", offsetof(stActorVars, xprevious), 16, 8, 8},
      {"yprevious", offsetof(stActorVars, yprevious), 24, 8, 8},
      {"xscreen", offsetof(stActorVars, xscreen), 32, 8, 8},
      {"yscreen", offsetof(stActorVars, yscreen), 40, 8, 8},
      {"r", offsetof(stActorVars, r), 48, 8, 8},
      {"g", offsetof(stActorVars, g), 56, 8, 8},
      {"b", offsetof(stActorVars, b), 64, 8, 8},
      {"transp", offsetof(stActorVars, transp), 72, 8, 8},
      {"pathxpos", offsetof(stActorVars, pathxpos), 80, 8, 8},
      {"pathypos", offsetof(stActorVars, pathypos), 88, 8, 8},
      {"animpos", offsetof(stActorVars, animpos), 96, 8, 8},
      {"animindex", offsetof(stActorVars, animindex), 104, sizeof(int32_t), 4},
      {"nframes", offsetof(stActorVars, nframes), 108, sizeof(stActorVars::nframes), 4},
      {"angle", offsetof(stActorVars, angle), 112, 8, 8},
      {"xvelocity", offsetof(stActorVars, xvelocity), 120, 8, 8},
      {"yvelocity", offsetof(stActorVars, yvelocity), 128, 8, 8},
      {"directional_velocity", offsetof(stActorVars, directional_velocity), 136, 8, 8},
      {"width", offsetof(stActorVars, width), 144, sizeof(stActorVars::width), 4},
      {"height", offsetof(stActorVars, height), 148, sizeof(stActorVars::height), 4},
      {"textNumber", offsetof(stActorVars, textNumber), 152, 8, 8},
      {"text", offsetof(stActorVars, text), 160, sizeof(stActorVars::text), 256},
      {"name", offsetof(stActorVars, name), 416, sizeof(stActorVars::name), 33},
      {"clonename", offsetof(stActorVars, clonename), 449, sizeof(stActorVars::clonename), 42},
      {"cloneindex", offsetof(stActorVars, cloneindex), 492, sizeof(stActorVars::cloneindex), 4},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(f.offset, f.expected) << f.name;
    EXPECT_EQ(f.size, f.expectedSize) << f.name;
  }
  EXPECT_EQ(sizeof(stActorVars), 496u);
  EXPECT_EQ(stActorVars::BlockSize(), 496);
}

TEST(ActorVarsLayout, BoundedCopiesNeverPassTheirField) {
  char field[8];
  memset(field, 'x', sizeof field);
  EXPECT_TRUE(stActorVars::CopyBounded(field, sizeof field, "1234567"));
  EXPECT_STREQ(field, "1234567");
  EXPECT_FALSE(stActorVars::CopyBounded(field, sizeof field, "12345678"));
  EXPECT_STREQ(field, "1234567");  // left as it was
  EXPECT_TRUE(stActorVars::NameFits(std::string(32, 'a').c_str()));
  EXPECT_FALSE(stActorVars::NameFits(std::string(33, 'a').c_str()));
  EXPECT_TRUE(stActorVars::CloneNameFits(std::string(41, 'a').c_str()));
  EXPECT_FALSE(stActorVars::CloneNameFits(std::string(42, 'a').c_str()));
}

class ActorVariableBlock : public ActorTestFixture {
 protected:
  const int kAll = stActorVars::kUsesEverything;
};

// What a script reads at the block's address is what the actor wrote.
TEST_F(ActorVariableBlock, ScriptsReadTheBlockAtItsAddress) {
  Actor* actor = Make("ship");
  actor->SetPosition(12.5, -3, false);
  script_addr_t address = actor->VarsAddress();
  const char* name = static_cast<const char*>(script_translate(address + 416, 33));
  const char* clone = static_cast<const char*>(script_translate(address + 449, 42));
  ASSERT_TRUE(name && clone);
  EXPECT_STREQ(name, "ship");
  EXPECT_STREQ(clone, "ship.0");
  double x;
  memcpy(&x, script_translate(address + 0, 8), 8);
  EXPECT_EQ(x, 12.5);
  int32_t cloneIndex;
  memcpy(&cloneIndex, script_translate(address + 492, 4), 4);
  EXPECT_EQ(cloneIndex, 0);
}

TEST_F(ActorVariableBlock, AnUntouchedRoundTripChangesNothing) {
  Actor* actor = Make("ship");
  actor->SetPosition(10, 20, false);
  actor->SetColor(10, 20, 30);
  actor->FillVariableBlock(kAll);
  EXPECT_EQ(actor->blockFilled, 1);
  Actor::movedFlag = 0;
  KrTint tintBefore = actor->GetImage()->LocalTint();
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->blockFilled, 0);
  EXPECT_EQ(Actor::movedFlag, 0);
  EXPECT_EQ(actor->GetImage()->LocalTint(), tintBefore);
  EXPECT_EQ(actor->Vars()->x, 10);
  EXPECT_EQ(actor->GetImage()->X(), 10);
}

TEST_F(ActorVariableBlock, AScriptMoveIsApplied) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->x = 50;
  actor->Vars()->y = -7;
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->GetImage()->X(), 50);
  EXPECT_EQ(actor->GetImage()->Y(), -7);
  // The screen position as the node's fixed point gives it (a negative
  // value converts one 1/2048 short of the whole number).
  EXPECT_EQ(actor->Vars()->xscreen, 160 + 50);
  EXPECT_NEAR(actor->Vars()->yscreen, 120 - 7, 1.0 / 2048);
}

// A velocity derived from the last move is seen by the script but not kept
// unless the script sets it.
TEST_F(ActorVariableBlock, DerivedVelocityIsNotKeptBetweenFrames) {
  Actor* actor = Make("ship");
  actor->SetPosition(0, 0, false);
  actor->SavePositionVars();
  actor->SetPosition(3, -4, false);
  actor->FillVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->xvelocity, 3);
  EXPECT_EQ(actor->Vars()->yvelocity, -4);
  EXPECT_EQ(actor->Vars()->xprevious, 0);
  EXPECT_DOUBLE_EQ(actor->Vars()->directional_velocity, 5);
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->xvelocity, 0);
  EXPECT_EQ(actor->Vars()->yvelocity, 0);

  actor->FillVariableBlock(kAll);
  actor->Vars()->xvelocity = 7;  // the script keeps moving it
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->xvelocity, 7);
  EXPECT_EQ(actor->Vars()->yvelocity, 0);
}

// 90 degrees is straight up; screen y grows downwards.
TEST_F(ActorVariableBlock, AngleAndDirectionalVelocityMakeTheVelocities) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->angle = 90;
  actor->Vars()->directional_velocity = 5;
  actor->ApplyVariableBlock(stActorVars::kUsesAngle | stActorVars::kUsesDirectionalVelocity);
  EXPECT_NEAR(actor->Vars()->xvelocity, 0, 1e-12);
  EXPECT_DOUBLE_EQ(actor->Vars()->yvelocity, -5);
}

TEST_F(ActorVariableBlock, WithoutTheAngleFlagsTheVelocitiesStay) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->angle = 90;
  actor->Vars()->directional_velocity = 5;
  actor->ApplyVariableBlock(stActorVars::kUsesSize);
  EXPECT_EQ(actor->Vars()->xvelocity, 0);
  EXPECT_EQ(actor->Vars()->yvelocity, 0);
}

TEST_F(ActorVariableBlock, TheFilledAngleFollowsTheVelocity) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->angle, 0);  // no motion: the stored angle
  actor->ApplyVariableBlock(kAll);
  actor->Vars()->xvelocity = -2;
  actor->FillVariableBlock(kAll);
  EXPECT_DOUBLE_EQ(actor->Vars()->angle, 180);
  EXPECT_DOUBLE_EQ(actor->Vars()->directional_velocity, 2);
  EXPECT_EQ(actor->PreviousVars()->angle, 180);
}

// On two paths the angle is the x path's direction at pathxpos, which a
// script may set to any double: it is read held to the int range (NaN as
// frame 0). The path runs right from (0, 0) to (20, 0) over frames 0 to 2,
// then down to (20, 20) at frame 4: 0 degrees at its start, 270 at its end.
TEST_F(ActorVariableBlock, TheAngleOnPathsReadsPositionsBeyondTheIntRangeAtItsEnds) {
  Path bend(tvkString("bend"), 3, 4);
  bend.AddPoint(0, 0, 1);
  bend.AddPoint(20, 0, 1);
  bend.AddPoint(20, 20, 1);
  ASSERT_EQ(bend.GetFrameCount(), 4);
  Actor* actor = Make("ship");
  actor->xPath = actor->yPath = &bend;
  struct Case {
    const char* what;
    double position;
    double angle;
  };
  const Case cases[] = {{"start", 0, 0},     {"end", 3, 270},       {"3e9", 3e9, 270},
                        {"-3e9", -3e9, 0},   {"infinity", HUGE_VAL, 270}, {"NaN", std::nan(""), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actor->Vars()->pathxpos = c.position;
    actor->FillVariableBlock(kAll);
    EXPECT_NEAR(actor->Vars()->angle, c.angle, 1e-9);
  }
  actor->xPath = actor->yPath = nullptr;
}

TEST_F(ActorVariableBlock, SettingTheViewsScreenPositionZeroesIt) {
  Actor* view = Make("view", kActorView);
  view->FillVariableBlock(kAll);
  double x = view->Vars()->x;
  view->Vars()->xscreen = 40;
  view->ApplyVariableBlock(kAll);
  EXPECT_EQ(view->Vars()->xscreen, 0);
  EXPECT_EQ(view->Vars()->yscreen, 0);
  EXPECT_EQ(view->PreviousVars()->xscreen, 0);
  EXPECT_EQ(view->Vars()->x, x);
}

TEST_F(ActorVariableBlock, SettingAScreenPositionMovesOtherActors) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->xscreen = 200;
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->x, 40);
  EXPECT_EQ(actor->GetImage()->X(), 40);
}

TEST_F(ActorVariableBlock, ReadOnlyAndSizeFieldsAreNotApplied) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->animindex = 4;
  actor->Vars()->nframes = 9;
  actor->Vars()->width = 1;
  actor->Vars()->cloneindex = 77;
  strcpy(actor->Vars()->name, "other");
  Actor::movedFlag = 0;
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(Actor::movedFlag, 0);
  EXPECT_EQ(actor->GetCloneIndex(), 0);
  EXPECT_EQ(std::string(actor->GetNameText()), "ship");
  EXPECT_EQ(controller->IsValidActor(actor), true);
  EXPECT_EQ(FindInactive("ship"), actor);  // indexes keep the real names
  EXPECT_EQ(actor->Vars()->animindex, 4);  // stays in the block
}

TEST_F(ActorVariableBlock, ColourAndTransparencyGoThroughTheirClamps) {
  Actor* actor = Make("ship");
  actor->FillVariableBlock(kAll);
  actor->Vars()->r = 300;
  actor->Vars()->g = -4;
  actor->Vars()->transp = 2;
  actor->ApplyVariableBlock(kAll);
  EXPECT_EQ(actor->Vars()->r, 255);
  EXPECT_EQ(actor->Vars()->g, 0);
  EXPECT_EQ(actor->Vars()->b, 255);
  EXPECT_EQ(actor->Vars()->transp, 1);
  EXPECT_EQ(actor->GetImage()->LocalTint().Alpha(), 0);
}

TEST_F(ActorVariableBlock, SizeIsFilledWhenAsked) {
  Actor* actor = Make("ship");
  actor->GetSlowCanvas();
  actor->Vars()->width = 0;
  actor->FillVariableBlock(stActorVars::kUsesAngle);
  EXPECT_EQ(actor->Vars()->width, 0);
  actor->FillVariableBlock(stActorVars::kUsesSize);
  EXPECT_EQ(actor->Vars()->width, 200);
  EXPECT_EQ(actor->Vars()->height, 200);
}

// A number set through the block is shown with the actor's leading zeros;
// while the actor is hidden the text waits, already written into the
// block.
TEST_F(ActorVariableBlock, ATextNumberIsShownWithLeadingZeros) {
  KrFontResource* font = ttest::HoldFont(stage);
  ASSERT_TRUE(font);
  Actor* board = Make("board", kActorCanvas, nullptr, -1, false, 4, 4);
  board->SetText(board->CreateText(tvkString("..."), 0, 0, 3, 255, 255, 255,
                                   tvkString(ttest::kFontName), 32, 94, false, false, false,
                                   false, 0, 0, 0));
  ASSERT_TRUE(board->text);
  board->textDigits = 3;
  board->SetVisibility(0);
  board->FillVariableBlock(kAll);
  board->Vars()->textNumber = 7;
  board->ApplyVariableBlock(kAll);
  EXPECT_EQ(board->textChangePending, 1);
  EXPECT_STREQ(board->Vars()->text, "007");
  EXPECT_STREQ(board->text->GetString().GetCharBuf(), "...");

  board->SetVisibility(1);
  board->FillVariableBlock(kAll);
  board->Vars()->textNumber = 7;  // unchanged since the fill: not applied
  strcpy(board->Vars()->text, "hello");
  board->ApplyVariableBlock(kAll);
  tvkString shown = board->text->GetString();
  EXPECT_STREQ(shown.GetCharBuf(), "hello");
  EXPECT_EQ(board->textChangePending, 0);

  board->FillVariableBlock(kAll);
  board->Vars()->textNumber = -4.5;  // a sign takes a place; no zeros fit
  board->ApplyVariableBlock(kAll);
  tvkString number = board->text->GetString();
  EXPECT_STREQ(number.GetCharBuf(), "-4.5");
  delete board;
  ttest::ReleaseFont(font);
}

// The game's own actor variables grow every block; the block may move in
// script memory, keeps its first bytes and gets zeroed new ones.
TEST_F(ActorVariableBlock, ResizingKeepsTheBuiltInPart) {
  Actor* actor = Make("ship");
  actor->SetPosition(4, 5, false);
  ASSERT_TRUE(actor->ResizeVariableBlocks(496 + 3 * 256));
  EXPECT_EQ(stActorVars::BlockSize(), 496 + 3 * 256);
  const unsigned char* bytes =
      static_cast<const unsigned char*>(script_translate(actor->VarsAddress(), 496 + 3 * 256));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes + 0, reinterpret_cast<const unsigned char*>(actor->Vars()));
  EXPECT_EQ(actor->Vars()->x, 4);
  EXPECT_STREQ(actor->Vars()->clonename, "ship.0");
  for (int i = 496; i < 496 + 3 * 256; ++i) ASSERT_EQ(bytes[i], 0) << i;
  Actor* later = Make("rock");
  EXPECT_GE(script_memory().block_size(later->VarsAddress()), uint32_t(496 + 3 * 256));
  delete later;
  ASSERT_TRUE(actor->ResizeVariableBlocks(496));
  EXPECT_EQ(stActorVars::BlockSize(), 496);
}

}  // namespace
