// Actor texts through the real stage on the dummy video driver: measured
// and drawn in a fixture font whose glyph blocks are known, the string
// rules, replacement on a size change, and an input field typed into
// through the input router.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstring>
#include <string>

#include "actors/ActionActorLink.h"
#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Text.h"
#include "actors/stAction.h"
#include "game/GameControl.h"
#include "sprite/KrImage.h"
#include "sprite/KrInputRouter.h"
#include "sprite/KrStage.h"
#include "sprite/KrTextWidget.h"
#include "sprite/KrWidgetHooks.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/actors/TextTestSupport.h"
#include "tests/fixture/GameStreamWriter.h"

namespace {

// Owner subtracts half of each size, so stage coordinate (0, 0) is screen point (48, 32).
const int kScreenWidth = 96, kScreenHeight = 64;

// The hook lambdas capture nothing, so they reach this test's controller through this pointer,
// which SetUp sets.
GameControl* hookedController = nullptr;

class ActorText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_SWSURFACE);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen, nullptr, 0);
    // Any router left by an earlier test is deleted, so each test starts without one.
    delete KrInputRouter::Existing();
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
    hookedController = controller;
    KrWidgetHooks hooks = DefaultWidgetHooks();
    hooks.InGameMode = [] { return hookedController->InGameMode(); };
    hooks.IsStandalone = [] { return hookedController->IsStandalone(); };
    scopedHooks = new ScopedWidgetHooks(hooks);
    // The fixture font must be held on the stage before any Text names it; without it CreateText
    // finds no font.
    font = ttest::HoldTextFont(stage);
    ASSERT_TRUE(font);
  }
  // Made actors go first. The axis is detached from the controller before it is deleted, and
  // messages are delivered after every deletion. The font is released before the stage that holds
  // it.
  void TearDown() override {
    for (Actor* actor : made) delete actor;
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    controller->DeliverActorMessages();
    ttest::ReleaseFont(font);
    delete controller;
    delete stage;
    delete KrInputRouter::Existing();
    delete scopedHooks;
    Actor::RemoveAllCloneCounters();
    ActorDepthCounter = 0;
    SDL_Quit();
  }
  // A rectangle actor with its top left at a screen point.
  Actor* Owner(int screenX, int screenY, int width = 40, int height = 20) {
    Actor* actor = new Actor(tvkString("label"), nullptr, kActorFilledRect, width, height,
                             false, nullptr, false, -1);
    actor->GetImage()->SetVisible(1, -1);
    actor->SetImageSize(width, height);
    actor->SetPosition(screenX - kScreenWidth / 2, screenY - kScreenHeight / 2, false);
    made.push_back(actor);
    return actor;
  }
  // Creates the text in the fixture font with 32 and 94 as the font parameters. The text becomes
  // the owner's current text only when CreateText succeeds.
  Text* Show(Actor* owner, const char* s, bool editable = false, int x = 0, int y = 0,
             int alignment = 3) {
    Text* text = owner->CreateText(tvkString(s), x, y, alignment, 255, 255, 255,
                                   tvkString(ttest::kTextFontName), 32, 94, editable, false, false,
                                   false, 0, 0, 0);
    if (text) owner->SetText(text);
    return text;
  }
  // Pitch is in bytes, so dividing by 4 gives 32-bit pixels per row. The mask drops the top byte
  // and keeps only RGB.
  uint32_t Pixel(int x, int y) {
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0xffffff;
  }
  // Every screen pixel is the glyph blocks of s laid from (x, y), or black.
  void ExpectGlyphs(int x0, int y0, const std::string& s) {
    std::vector<uint32_t> expected(kScreenWidth * kScreenHeight, 0);
    int x = x0;
    for (char c : s) {
      for (const auto& g : ttest::TextGlyphs())
        if (g.code == uint16_t(c))
          for (int dy = 0; dy < g.height; ++dy)
            for (int dx = 0; dx < g.width; ++dx) expected[(y0 + dy) * kScreenWidth + x + dx] = g.rgb;
      // The pen advances for every character, even one with no glyph block.
      x += ttest::TextAdvance(c);
    }
    for (int y = 0; y < kScreenHeight; ++y)
      for (int xx = 0; xx < kScreenWidth; ++xx) {
        uint32_t want = expected[y * kScreenWidth + xx], got = Pixel(xx, y);
        // A white tint may multiply 255 down by one.
        for (int shift = 0; shift < 24; shift += 8) {
          int w = want >> shift & 0xff, g = got >> shift & 0xff;
          ASSERT_LE(std::abs(w - g), 1) << "at " << xx << ", " << y << std::hex << " want " << want
                                        << " got " << got;
        }
      }
  }

  SDL_Surface* screen = nullptr;
  KrStage* stage = nullptr;
  GameControl* controller = nullptr;
  ScopedWidgetHooks* scopedHooks = nullptr;
  KrFontResource* font = nullptr;
  std::vector<Actor*> made;
};

// Heights are 7 per line. "a\n" counts the empty line after the newline, giving 14, and "" still
// measures one line. "OO" is 10 wide and "xyz" is 9. An unknown font gives 0 by 0.
TEST_F(ActorText, MeasuringUsesTheWidestLineAndTheLineHeight) {
  struct Case {
    const char* text;
    int width, height;
  } cases[] = {
      {"OO", 10, 7}, {"Oa\nbbb", 12, 14}, {"", 0, 7}, {"a\n", 3, 14}, {"xyz", 9, 7},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    Text::MeasureText(tvkString(c.text), tvkString(ttest::kTextFontName), &w, &h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
  int w = -1, h = -1;
  Text::MeasureText(tvkString("OO"), tvkString("no such font"), &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// Showing the text resizes the owner to 10 by 7 and turns its collision off. textDigits takes the
// string's length, 2.
TEST_F(ActorText, AnOOTextIsMeasuredAndDrawnInItsFont) {
  Actor* owner = Owner(10, 12);
  Text* text = Show(owner, "OO");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetWidth(), 10);
  EXPECT_EQ(text->GetHeight(), 7);
  EXPECT_EQ(owner->GetWidth(), 10);
  EXPECT_EQ(owner->GetHeight(), 7);
  EXPECT_EQ(owner->collisionEnabled, 0);
  EXPECT_STREQ(owner->Vars()->text, "OO");
  EXPECT_EQ(owner->textDigits, 2);
  stage->Draw();
  ExpectGlyphs(10, 12, "OO");
}

// "000" sets three digits, so 42 is shown and stored as "042".
TEST_F(ActorText, ANumberTextShowsTheNumberWithItsDigits) {
  Actor* owner = Owner(4, 30);
  ASSERT_TRUE(Show(owner, "000"));
  owner->FillVariableBlock(stActorVars::kUsesEverything);
  owner->Vars()->textNumber = 42;
  owner->ApplyVariableBlock(stActorVars::kUsesEverything);
  EXPECT_STREQ(owner->text->GetString().GetCharBuf(), "042");
  EXPECT_STREQ(owner->Vars()->text, "042");
  stage->Draw();
  ExpectGlyphs(4, 30, "042");
}

// A failed CreateText adds nothing: the owner's list stays empty and it has no current text.
TEST_F(ActorText, UnknownFontsMakeNoText) {
  Actor* owner = Owner(0, 0);
  EXPECT_EQ(owner->CreateText(tvkString("OO"), 0, 0, 3, 255, 255, 255, tvkString("missing"), 32, 94,
                              false, false, false, false, 0, 0, 0),
            nullptr);
  EXPECT_EQ(owner->texts.Count(), 0);
  EXPECT_EQ(owner->text, nullptr);
}

// The width of 10 matches "OO", not the 6 that "ab" would measure in this font.
TEST_F(ActorText, AnInputFieldIsLaidOutInOGlyphsAndStartsEmptyWhenBlankInPlay) {
  Actor* owner = Owner(0, 0);
  Text* field = owner->CreateText(tvkString("ab"), 0, 0, 3, 255, 255, 255,
                                  tvkString(ttest::kTextFontName), 32, 94, true, false, false,
                                  false, 0, 0, 0);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->GetWidth(), 10);  // as wide as "OO"
  EXPECT_STREQ(field->GetString().GetCharBuf(), "ab");
  // Blank strings: an input field starts empty in play, a plain text keeps
  // its blanks; outside play both show them.
  struct Case {
    bool gameMode, standalone, editable;
    const char* shown;
  } cases[] = {
      {true, false, true, ""},     {false, true, true, ""},     {false, false, true, "  "},
      {true, false, false, ""},    // a plain text trims its blanks when read
  };
  for (const Case& c : cases) {
    // These flags reach the Text only through the hooks installed in SetUp.
    controller->gameMode = c.gameMode;
    controller->standalone = c.standalone;
    Text* t = owner->CreateText(tvkString("  "), 0, 0, 3, 255, 255, 255,
                                tvkString(ttest::kTextFontName), 32, 94, c.editable, false, false,
                                false, 0, 0, 0);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->GetString().GetCharBuf(), c.shown);
    EXPECT_STREQ(t->GetString(0).GetCharBuf(), c.editable ? c.shown : "  ");
  }
  // The flags are reset so later creations and TearDown run outside play.
  controller->gameMode = 0;
  controller->standalone = 0;
}

// Example: the plain "ab  \nc" reads back as "ab\nc", while the editable one keeps its blanks. A
// line index outside the text reads as "".
TEST_F(ActorText, ReadingBackTrimsPlainTextsOnly) {
  Actor* owner = Owner(0, 0);
  struct Case {
    const char* text;
    bool editable;
    const char* whole;
  } cases[] = {
      {"ab  \nc", false, "ab\nc"}, {"ab  \nc", true, "ab  \nc"}, {"\n\n", false, ""},
      {"a\n\n", false, "a"},
  };
  for (const Case& c : cases) {
    Text* t = owner->CreateText(tvkString(c.text), 0, 0, 3, 255, 255, 255,
                                tvkString(ttest::kTextFontName), 32, 94, c.editable, false, false,
                                false, 0, 0, 0);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->GetString().GetCharBuf(), c.whole) << c.text;
    EXPECT_STREQ(t->GetString(-7).GetCharBuf(), "");
    EXPECT_STREQ(t->GetString(99).GetCharBuf(), "");
  }
}

// The first text sits at (5, 3) with alignment 2, colour (10, 20, 30) and the fourth option on.
// The width comparison at each SetTextString decides whether the text is kept or rebuilt.
TEST_F(ActorText, TheSameSizeKeepsTheTextAnotherSizeReplacesIt) {
  Actor* owner = Owner(0, 0);
  Text* first = owner->CreateText(tvkString("ab\ncO"), 5, 3, 2, 10, 20, 30,
                                  tvkString(ttest::kTextFontName), 32, 94, false, false, false,
                                  true, 0, 0, 0);
  ASSERT_TRUE(first);
  owner->SetText(first);
  // "ba" is as wide as "ab" and the empty last piece leaves line 1 alone.
  owner->SetTextString(tvkString("ba\n"));
  EXPECT_EQ(owner->text, first);
  EXPECT_STREQ(first->GetString().GetCharBuf(), "ba\ncO");
  EXPECT_EQ(first->GetX(), 5);
  EXPECT_EQ(first->GetY(), 3);
  EXPECT_EQ(first->Widget()->TextBox() != nullptr, true);
  EXPECT_STREQ(owner->Vars()->text, "ba\n");
  // Another width: a new white, left-aligned Text at (0, 0), option off.
  owner->SetTextString(tvkString("OOOO"));
  Text* second = owner->text;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(owner->texts.Count(), 1);
  EXPECT_STREQ(second->GetString().GetCharBuf(), "OOOO");
  EXPECT_EQ(second->GetX(), 0);
  EXPECT_EQ(second->GetY(), 0);
  EXPECT_FALSE(second->Option4());
  EXPECT_EQ(second->GetWidth(), 20);
  EXPECT_EQ(owner->textChangePending, 0);
}

// -2 centres each axis: x is (40 - 10) / 2 = 15 and y is (20 - 7) / 2 = 6.
TEST_F(ActorText, MinusTwoCentresOnTheOwner) {
  Actor* owner = Owner(0, 0, 40, 20);
  Text* t = Show(owner, "OO\nOO", false, -2, -2);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetX(), (40 - 10) / 2);
  EXPECT_EQ(t->GetY(), (20 - 7) / 2);  // one line, whatever the line count
}

// 300 characters do not fit the 256-byte text variable, which keeps "a".
TEST_F(ActorText, AStringTooLongForTheVariableIsShownButNotCopied) {
  Actor* owner = Owner(0, 0);
  ASSERT_TRUE(Show(owner, "a"));
  std::string longText(300, 'a');
  owner->SetTextString(tvkString(longText.c_str()));
  EXPECT_EQ(owner->text->GetString().length, 300);
  EXPECT_STREQ(owner->Vars()->text, "a");
}

// With game mode on, the editable field takes input.
TEST_F(ActorText, AnInputFieldIsEditedByKeysThroughTheRouter) {
  controller->gameMode = 1;
  Actor* owner = Owner(10, 10);
  Text* field = Show(owner, "OOOO", true);
  ASSERT_TRUE(field);
  KrTextWidget* widget = field->Widget();
  ASSERT_TRUE(widget->IsEditable());
  // Drawing first places the field on screen where the clicks at (12, 12) can reach it; the owner
  // covers (10, 10) to (50, 30).
  stage->Draw();
  // A click on the field gives it the focus; then keys go to it.
  auto send = [&](const SDL_Event& ev) { KrInputRouter::Instance()->HandleEvent(&ev, stage); };
  send(wtest::Motion(12, 12));
  send(wtest::Button(SDL_BUTTON_LEFT, true, 12, 12));
  send(wtest::Button(SDL_BUTTON_LEFT, false, 12, 12));
  ASSERT_TRUE(widget->HasFocus());
  // END puts the cursor after "OOOO" and backspace removes one O, giving "OOO" before the typing.
  send(wtest::KeyDown(SDLK_END));
  send(wtest::KeyDown(SDLK_BACKSPACE));
  send(wtest::Typed(u'a'));
  send(wtest::Typed(u'b'));
  EXPECT_STREQ(field->GetString().GetCharBuf(), "OOOab");
  controller->gameMode = 0;
}

}  // namespace

namespace {

// A text block of an actor record: the loader makes the Text in the named
// font with the record's input options, or in the player's own font
// "kefafont.bmp" when the game data lacks the named one.
TEST_F(ActorText, TextBlocksOfActorRecordsMakeTheirTexts) {
  // The player's own font is held so the fallback case has a font to land on.
  KrFontResource* ownFont = ttest::HoldTextFont(stage, "kefafont.bmp");
  struct Case {
    const char* font;
    uint8_t input;
    const char* expectFont;
  } cases[] = {{ttest::kTextFontName, 1, ttest::kTextFontName},
               {"missing.bmp", 0, "kefafont.bmp"}};
  // These stream settings are global. They are set for the version-48 records written here and
  // reset at the end so other tests read plain streams.
  SetGameFileVersion(48);
  SetStreamStringPrefixed(true);
  SetStringsScrambled(true);
  for (const Case& c : cases) {
    fixture::ActorRecordSpec spec;
    spec.name = "sign";
    spec.kind = kActorFilledRect;
    spec.width = 40;
    spec.height = 20;
    spec.hasText = true;
    spec.text.text = "ab\nc";
    spec.text.font = c.font;
    spec.text.input = c.input;
    spec.text.options[0] = 1;       // border
    spec.text.options[1] = 1;       // background
    spec.text.values[2] = 0xff203040u;  // background colour
    fixture::ByteWriter out;
    fixture::WriteActorRecord(out, spec, fixture::GameStrings{48, 0});
    // Both cases load their record from the bytes just written, with no file involved.
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    Actor* sign = Actor::LoadActor(stream, false, 48);
    tvkRWclose(stream);
    ASSERT_NE(sign, nullptr) << c.font;
    made.push_back(sign);
    ASSERT_NE(sign->text, nullptr) << c.font;
    EXPECT_EQ(sign->text->FontName(), tvkString(c.expectFont));
    EXPECT_EQ(sign->text->TakesInput(), c.input != 0);
    // The border and background options show only on the input case, although both records set
    // them.
    EXPECT_EQ(sign->text->HasBorder(), c.input != 0);
    EXPECT_EQ(sign->text->BackgroundColour(), c.input ? 0xff203040u : 0u);
    EXPECT_STREQ(sign->text->GetString().GetCharBuf(), "ab\nc");
    // "ab\nc" is four characters counting the newline, and its two lines make the actor 14 tall.
    EXPECT_EQ(sign->textDigits, 4);
    EXPECT_EQ(sign->GetHeight(), 14);
  }
  SetGameFileVersion(0);
  SetStreamStringPrefixed(false);
  SetStringsScrambled(false);
  ttest::ReleaseFont(ownFont);
}

}  // namespace

namespace {

// What a Set Text record does to an actor it reaches: a new white text in
// the record's font at (0, 0); an empty text, no record or an unknown font
// leave the actor without a text.
TEST_F(ActorText, SetTextRecordsReplaceOrRemoveTheText) {
  Actor* owner = Owner(10, 10);
  // The starting text at (4, 4) with alignment 2 is what the record must replace.
  ASSERT_TRUE(Show(owner, "a", false, 4, 4, 2));
  stAction record;
  record.actionKind = kActionSetText;
  strcpy(record.params.setText.text, "OO");
  strcpy(record.params.setText.fontName, ttest::kTextFontName);
  record.params.setText.fontParam1 = 32;
  record.params.setText.fontParam2 = 94;
  // The record's text replaces the old one at (0, 0), leaving a single entry in texts.
  ActorSetTextFromRecord(owner, &record);
  ASSERT_NE(owner->text, nullptr);
  EXPECT_STREQ(owner->GetText().GetCharBuf(), "OO");
  EXPECT_EQ(owner->text->GetX(), 0);
  EXPECT_EQ(owner->text->GetY(), 0);
  EXPECT_EQ(owner->texts.Count(), 1);
  stage->Draw();
  ExpectGlyphs(10, 10, "OO");
  // An empty record text removes the actor's text.
  record.params.setText.text[0] = 0;
  ActorSetTextFromRecord(owner, &record);
  EXPECT_EQ(owner->text, nullptr);
  strcpy(record.params.setText.text, "OO");
  // An unknown font also removes the text and leaves texts empty.
  strcpy(record.params.setText.fontName, "missing font");
  ActorSetTextFromRecord(owner, &record);
  EXPECT_EQ(owner->text, nullptr);
  EXPECT_EQ(owner->texts.Count(), 0);
}

}  // namespace
