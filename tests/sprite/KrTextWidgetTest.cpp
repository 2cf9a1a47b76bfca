// KrTextWidget on a headless screen with the block font and the input
// router: plate, bevel and cursor pixels at the documented colours, a typed
// text with cursor movement, deletion and line breaks, the closing-brace
// indent, horizontal scrolling, mouse placement, drags, double clicks, the
// events reported and the gates that keep input away.
#include "sprite/KrTextWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite/KrBevelElement.h"
#include "sprite/KrBox.h"
#include "sprite/KrTextBox.h"
#include "tests/sprite/WidgetTestSupport.h"

using namespace wtest;

namespace {

// Colour of the cursor bar.
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kLight = 0xBDBDBD;  // 189: the light shade of grey 170
const uint32_t kDark = 0x818181;   // 129: the dark shade
// Editable fields made without a background get this plate: hittable,
// nearly invisible.
const uint32_t kClickPlate = 0x01000000;
// A plate colour that makes no plate (alpha neither 255 nor 1).
const uint32_t kNoPlate = 0x02000000;

// The defaults make a 40x7 editable single-line field at the origin, with no border or focus and
// kNoPlate, so no plate is drawn unless a test chooses one. The field order follows the widget
// constructor's arguments in Make.
struct Options {
  int w = 40, h = 7;
  bool multi = false, editable = true, border = false, plate = false;
  bool focus = false;
  int x = 0, y = 0;
  void* user = nullptr;
  uint32_t plateArgb = kNoPlate;
  uint32_t base = 0xFFAAAAAA, highlight = 0xFFFFFFFF;
  KrImNode* parent = nullptr;
  KrWidgetStyle style;
};

// Converts a packed ARGB value through FromU32.
KrColor Colour(uint32_t argb) {
  KrColor c;
  c.FromU32(argb);
  return c;
}

// Records the kind, data and third argument of every event and reports each as handled by
// returning true; the last two ints are ignored.
struct EventLog : IKrWidgetListener {
  struct Entry {
    int kind, data;
    intptr_t p3;
  };
  std::vector<Entry> entries;
  bool OnWidgetEvent(KrWidget*, int kind, int data, intptr_t p3, int,
                     int) override {
    entries.push_back({kind, data, p3});
    return true;
  }
  std::vector<int> Kinds() const {
    std::vector<int> k;
    for (const auto& e : entries) k.push_back(e.kind);
    return k;
  }
};

class TextWidgetTest : public WidgetScreenTest {
 protected:
  // A null parent in Options inserts the widget at the root of the tree.
  KrTextWidget* Make(const Options& o) {
    KrTextWidget* w = new KrTextWidget(
        font, o.w, o.h, 0, o.user, o.multi, o.editable, o.border, o.plate,
        o.focus, Colour(o.base), Colour(o.highlight), Colour(o.plateArgb),
        o.style);
    w->SetPosition(FixedPoint(o.x), FixedPoint(o.y));
    tree->Insert(o.parent, w);
    return w;
  }
  static std::u16string LineOf(KrTextWidget* w, int i) {
    return std::u16string(reinterpret_cast<const char16_t*>(
        w->TextBox()->GetLineText(i)));
  }
  // Collects every stored line, trailing empty ones included, so each step's comparison also
  // checks the line count.
  static std::vector<std::u16string> Lines(KrTextWidget* w) {
    std::vector<std::u16string> out;
    for (int i = 0; i < w->GetLineCount(); ++i) out.push_back(LineOf(w, i));
    return out;
  }
  void TypeText(const std::u16string& s) {
    // Each code unit goes through the input router as its own typed event.
    for (char16_t c : s) Send(Typed(c));
  }
};

// The text box sits 1 pixel inside the 30x12 plate, which makes its width 28. The text is centred
// vertically at 8 + (12 - kLineHeight) / 2. The sunken bevel is dark on the top and left and light
// on the bottom (y 19) and right (x 39). The fills run in this order, so the left column wins the
// bottom-left corner and the right column wins both right corners.
TEST_F(TextWidgetTest, PlateTextAndSunkenBevelAtTheDocumentedColours) {
  Options o;
  o.w = 30;
  o.h = 12;
  o.x = 10;
  o.y = 8;
  o.editable = false;
  o.border = o.plate = true;
  o.plateArgb = 0xFF405060;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("AB C"), 0);
  Draw();
  Picture want = Blank();
  want.Fill(10, 8, 30, 12, 0x405060);
  want.Text(10 + 1, 8 + (12 - kLineHeight) / 2, u"AB C");
  want.Fill(10, 8, 30, 1, kDark);
  want.Fill(10, 19, 30, 1, kLight);
  want.Fill(10, 8, 1, 12, kDark);
  want.Fill(39, 8, 1, 12, kLight);
  EXPECT_EQ(Differences(screen, want), "");
  EXPECT_EQ(w->CursorBox(), nullptr);  // not editable: no cursor
  EXPECT_EQ(w->TextBox()->Width(), 28);
}

// Zero colour arguments become opaque black (0xFF000000) rather than transparent. The bevel's
// light shade of black is 60 and its dark shade stays 0.
TEST_F(TextWidgetTest, ColourArgumentsOfZeroAreOpaqueBlack) {
  Options o;
  o.w = 20;
  o.h = 9;
  o.x = 4;
  o.y = 4;
  o.editable = false;
  o.border = o.plate = true;
  o.plateArgb = 0;
  o.base = 0;
  o.highlight = 0;
  KrTextWidget* w = Make(o);
  EXPECT_EQ(w->PlateColour().ToU32(), 0xFF000000u);
  EXPECT_EQ(w->Style().baseColor.ToU32(), 0xFF000000u);
  EXPECT_EQ(w->Style().highlightColor.ToU32(), 0xFF000000u);
  Draw();
  Picture want = Blank();
  want.Fill(4, 4, 20, 9, 0x000000);
  want.Fill(4, 4, 20, 1, 0x000000);   // dark of black
  want.Fill(4, 12, 20, 1, 0x3C3C3C);  // light of black: 60
  want.Fill(4, 4, 1, 9, 0x000000);
  want.Fill(23, 4, 1, 9, 0x3C3C3C);
  EXPECT_EQ(Differences(screen, want), "");
}

// In this form the plate takes the style's base colour and the text starts at the widget's origin.
TEST_F(TextWidgetTest, StyleFormTakesFontAndPlateColourFromTheStyle) {
  KrWidgetStyle style(font);
  style.baseColor = Colour(0xFF336699);
  KrTextWidget* w = new KrTextWidget(20, 7, false, true, true, style, false);
  w->SetPosition(FixedPoint(6), FixedPoint(6));
  tree->Insert(0, w);
  w->SetLine(tvkString("CA"), 0);
  Draw();
  Picture want = Blank();
  want.Fill(6, 6, 20, 7, 0x336699);
  want.Text(6, 6, u"CA");
  EXPECT_EQ(Differences(screen, want), "");
  // Made without an owner: the six Ctrl keys are its accelerators.
  EXPECT_EQ(KrInputRouter::Instance()->Accelerators().Count(), 6);
}

// The cursor is a 2-pixel white bar one line high. After "AB" it sits at 4 + 9 (A is 4 wide, B 5),
// and after Left at 4 + 4, in front of the B.
TEST_F(TextWidgetTest, FocusedFieldShowsTheCursorAfterTheTypedText) {
  Options o;
  o.h = 9;
  o.x = 4;
  o.y = 30;
  o.focus = true;
  KrTextWidget* w = Make(o);
  EXPECT_TRUE(w->HasFocus());
  EXPECT_EQ(KrInputRouter::Instance()->FocusedWidget(), w);
  TypeText(u"AB");
  Draw();
  const int textY = 30 + (9 - kLineHeight) / 2;
  Picture want = Blank();
  want.Text(4, textY, u"AB");
  want.Fill(4 + 9, textY, 2, kLineHeight, kWhite);
  EXPECT_EQ(Differences(screen, want), "");
  Send(KeyDown(SDLK_LEFT));
  Draw();
  want = Blank();
  want.Text(4, textY, u"AB");
  want.Fill(4 + 4, textY, 2, kLineHeight, kWhite);  // in front of the B
  EXPECT_EQ(Differences(screen, want), "");
  // Losing the focus hides the cursor.
  KrInputRouter::Instance()->ChangeFocus(-1);
  Draw();
  want = Blank();
  want.Text(4, textY, u"AB");
  EXPECT_EQ(Differences(screen, want), "");
}

// Height 21 gives three rows and four stored lines, and each Return adds a line. Every step also
// checks that Line minus Row equals the first visible line, so the cursor's row stays consistent
// with the scroll.
TEST_F(TextWidgetTest, TypingMovingDeletingAndBreakingLines) {
  Options o;
  o.h = 21;  // three rows, four lines
  o.x = 4;
  o.y = 4;
  o.multi = true;
  o.focus = true;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("AB"), 0);
  w->SetLine(tvkString("C"), 1);
  w->SetLine(tvkString("BA"), 2);
  typedef std::vector<std::u16string> L;
  const struct {
    SDL_Event ev;
    L lines;
    int line, column, first;
  } steps[] = {
      {KeyDown(SDLK_DOWN), {u"AB", u"C", u"BA", u""}, 1, 1, 0},
      // The last character goes, and with it the emptied line.
      {KeyDown(SDLK_BACKSPACE), {u"AB", u"BA", u"", u""}, 1, 0, 0},
      {Typed('C'), {u"AB", u"CBA", u"", u""}, 1, 1, 0},
      {KeyDown(SDLK_RETURN), {u"AB", u"C", u"BA", u"", u""}, 2, 0, 0},
      {KeyDown(SDLK_DELETE), {u"AB", u"C", u"A", u"", u""}, 2, 0, 0},
      {KeyDown(SDLK_END), {u"AB", u"C", u"A", u"", u""}, 2, 1, 0},
      {Typed('B'), {u"AB", u"C", u"AB", u"", u""}, 2, 2, 0},
      // Past the bottom row: the view scrolls one line.
      {KeyDown(SDLK_RETURN), {u"AB", u"C", u"AB", u"", u"", u""}, 3, 0, 1},
      {KeyDown(SDLK_UP), {u"AB", u"C", u"AB", u"", u"", u""}, 2, 0, 1},
      // At the start of a line Backspace joins nothing.
      {KeyDown(SDLK_BACKSPACE), {u"AB", u"C", u"AB", u"", u"", u""}, 2, 0, 1},
      {KeyDown(SDLK_LEFT), {u"AB", u"C", u"AB", u"", u"", u""}, 2, 0, 1},
      {KeyDown(SDLK_UP), {u"AB", u"C", u"AB", u"", u"", u""}, 1, 0, 1},
      // Above the top row: the view scrolls back.
      {KeyDown(SDLK_UP), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 0, 0},
      {KeyDown(SDLK_UP), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 0, 0},
      {KeyDown(SDLK_RIGHT), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 1, 0},
      {KeyDown(SDLK_RIGHT), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 2, 0},
      {KeyDown(SDLK_RIGHT), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 2, 0},
      {KeyDown(SDLK_HOME), {u"AB", u"C", u"AB", u"", u"", u""}, 0, 0, 0},
      {KeyDown(SDLK_DELETE), {u"B", u"C", u"AB", u"", u"", u""}, 0, 0, 0},
  };
  int n = 0;
  for (const auto& s : steps) {
    Send(s.ev);
    EXPECT_EQ(Lines(w), s.lines) << "step " << n;
    EXPECT_EQ(w->Line(), s.line) << "step " << n;
    EXPECT_EQ(w->Column(), s.column) << "step " << n;
    EXPECT_EQ(w->TextBox()->FirstVisibleLine(), s.first) << "step " << n;
    EXPECT_EQ(w->Line() - w->Row(), s.first) << "step " << n;
    ++n;
  }
  Draw();
  Picture want = Blank();
  want.Text(4, 4, u"B");
  want.Text(4, 4 + kLineHeight, u"C");
  want.Text(4, 4 + 2 * kLineHeight, u"AB");
  want.Fill(4, 4, 2, kLineHeight, kWhite);
  EXPECT_EQ(Differences(screen, want), "");
}

// In a one-line field, Backspace and Delete on an empty line, or deleting the only character,
// always leave exactly one empty line.
TEST_F(TextWidgetTest, BackspaceOnAnEmptyLineOfAOneLineFieldKeepsItEmpty) {
  Options o;
  o.focus = true;
  KrTextWidget* w = Make(o);
  Send(KeyDown(SDLK_BACKSPACE));
  Send(KeyDown(SDLK_DELETE));
  EXPECT_EQ(Lines(w), (std::vector<std::u16string>{u""}));
  TypeText(u"A");
  Send(KeyDown(SDLK_BACKSPACE));
  EXPECT_EQ(Lines(w), (std::vector<std::u16string>{u""}));
}

// Only "AB" (9) of "ABCA" fits in 11 pixels. Column counts from the scroll position, so moving
// Right at the visible edge raises ScrollX instead. Scrolling stops at 2, where "CA" (3 + 4 = 7)
// fits with the cursor after it, and End jumps straight there.
TEST_F(TextWidgetTest, ScrollsOneCharacterAtTheEdgesAndEndShowsTheLineEnd) {
  Options o;
  o.w = 11;  // "AB" of "ABCA" fits
  o.x = 8;
  o.y = 8;
  o.focus = true;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("ABCA"), 0);
  Send(KeyDown(SDLK_HOME));
  const struct {
    int key;
    int scroll, column;
  } steps[] = {{SDLK_RIGHT, 0, 1}, {SDLK_RIGHT, 0, 2}, {SDLK_RIGHT, 1, 2},
               {SDLK_RIGHT, 2, 2}, {SDLK_RIGHT, 2, 2}, {SDLK_LEFT, 2, 1},
               {SDLK_LEFT, 2, 0},  {SDLK_LEFT, 1, 0},  {SDLK_LEFT, 0, 0},
               {SDLK_LEFT, 0, 0},  {SDLK_END, 2, 2},   {SDLK_HOME, 0, 0},
               {SDLK_END, 2, 2}};
  for (const auto& s : steps) {
    Send(KeyDown(s.key));
    EXPECT_EQ(w->ScrollX(), s.scroll);
    EXPECT_EQ(w->Column(), s.column);
  }
  Draw();
  Picture want = Blank();
  want.Text(8, 8, u"CA");
  // The bar at 8 + 7 sits after "CA".
  want.Fill(8 + 7, 8, 2, kLineHeight, kWhite);
  EXPECT_EQ(Differences(screen, want), "");
  // Typing at the end of the scrolled line scrolls on and keeps the text.
  TypeText(u"B");
  EXPECT_EQ(LineOf(w, 0), u"ABCAB");
  // Scroll plus column is the cursor's index in the text: 5, after the new B.
  EXPECT_EQ(w->ScrollX() + w->Column(), 5);
  Send(KeyDown(SDLK_BACKSPACE));
  Send(KeyDown(SDLK_BACKSPACE));
  // Each Backspace removes the character before the cursor: first the typed B, then the A.
  EXPECT_EQ(LineOf(w, 0), u"ABC");
}

TEST_F(TextWidgetTest, TypingOnAShortLineWhileScrolledPastItKeepsTheText) {
  Options o;
  o.w = 11;
  o.h = 14;
  o.multi = true;
  o.focus = true;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("ABCAB"), 0);
  Send(KeyDown(SDLK_HOME));
  Send(KeyDown(SDLK_END));
  // From C, "CAB" is 12 wide and overflows, so End scrolls to 3, where "AB" (9) fits.
  EXPECT_EQ(w->ScrollX(), 3);
  Send(KeyDown(SDLK_DOWN));  // an empty line, the view still scrolled
  // The empty line is shorter than the scroll of 3, yet the C still lands at its start, with no
  // padding or loss.
  TypeText(u"C");
  EXPECT_EQ(LineOf(w, 1), u"C");
  EXPECT_EQ(LineOf(w, 0), u"ABCAB");
}

// A '}' typed as the first non-space character of a line replaces the leading spaces, putting it
// in the column of the '{' it closes on the lines above. "AB {" puts it at column 3. The '{' at
// column 1 of " { }" still counts although a '}' follows it on that line, while a line starting
// with '}' has already closed the '{' above it. Text other than leading spaces before the '}'
// stops any change.
TEST_F(TextWidgetTest, ClosingBraceMovesUnderTheBraceItCloses) {
  const struct {
    std::u16string above[2];
    std::u16string typed;
    std::u16string result;
  } cases[] = {
      {{u"AB {", u"  A"}, u"}", u"   }"},     // under the '{' at 3
      {{u"{", u" { }"}, u"}", u" }"},          // "{ }" still matches
      {{u"   {", u"}"}, u"}", u"}"},           // closed already: no match
      {{u"A", u"B"}, u"  }", u"  }"},          // no '{' at all
      {{u"{", u"  A"}, u"A}", u"A}"},          // not first: unchanged
  };
  for (const auto& c : cases) {
    Options o;
    o.h = 21;
    o.multi = true;
    o.focus = true;
    KrTextWidget* w = Make(o);
    for (int i = 0; i < 2; ++i)
      w->SetLine(tvkString(reinterpret_cast<const unsigned short*>(
                     c.above[i].c_str())),
                 i);
    Send(KeyDown(SDLK_DOWN));
    Send(KeyDown(SDLK_DOWN));
    TypeText(c.typed);
    EXPECT_EQ(LineOf(w, 2), c.result)
        << std::string(c.typed.begin(), c.typed.end());
    // The cursor ends after the '}' in every case.
    EXPECT_EQ(w->Column(), int(c.result.size()));
    tree->Destroy(w);
  }
}

// SetFocus reports kind 3 first. The typed A is reported as kind 100 with its code, plus the
// routed event's address as the third argument. Return then reports kind 1 with data 0, followed
// by kind 101.
TEST_F(TextWidgetTest, ReportsTypedReturnFocusAndLineEvents) {
  Options o;
  o.h = 21;
  o.multi = true;
  KrTextWidget* w = Make(o);
  EventLog log;
  w->AttachListener(&log);
  KrInputRouter::Instance()->SetFocus(w);
  SDL_Event a = Typed('A');
  Send(a);
  Send(KeyDown(SDLK_RETURN));
  EXPECT_EQ(log.Kinds(), (std::vector<int>{3, 100, 1, 101}));
  EXPECT_EQ(log.entries[1].data, 'A');
  EXPECT_NE(log.entries[1].p3, 0);  // the routed event's address
  EXPECT_EQ(log.entries[2].data, 0);
}

TEST_F(TextWidgetTest, AsksTheControllerAboutIndentingAfterAnOpeningBrace) {
  Options o;
  o.focus = true;
  KrTextWidget* w = Make(o);
  TypeText(u"A{B{");
  // One question is asked per '{' typed, so two braces give 2.
  EXPECT_EQ(Hooks().autoIndentQuestions, 2);
  EXPECT_EQ(LineOf(w, 0), u"A{B{");  // the handheld answer: no indenting
}

// OnKey returns false for keys the field leaves to its parent. In a single-line field, Up is among
// them, and Return is handled and reported as kind 1 without adding a line.
TEST_F(TextWidgetTest, KeysOutsideTheTableGoToTheParentWidget) {
  Options o;
  o.focus = true;
  KrTextWidget* w = Make(o);
  const SDL_Event passed[] = {KeyDown(SDLK_ESCAPE), KeyDown(SDLK_F1),
                              KeyDown(SDLK_UP), KeyDown(SDLK_PAGEDOWN),
                              KeyDown(SDLK_TAB, 0, 9)};
  for (const SDL_Event& ev : passed) EXPECT_FALSE(w->OnKey(&ev));
  EventLog log;
  w->AttachListener(&log);
  SDL_Event ret = KeyDown(SDLK_RETURN);
  EXPECT_TRUE(w->OnKey(&ret));
  EXPECT_EQ(log.Kinds(), (std::vector<int>{1}));
  EXPECT_EQ(w->GetLineCount(), 1);
  SDL_Event up = KeyUp('a');
  EXPECT_FALSE(w->OnKey(&up));
  // Inactive or read-only widgets swallow every key.
  SDL_Event typed = Typed('A');
  // A read-only field swallows the typed key, returning true, and hides its cursor.
  w->SetEditable(false);
  EXPECT_TRUE(w->OnKey(&typed));
  EXPECT_FALSE(w->CursorBox()->Visible());
  w->SetEditable(true);
  // A deactivated field also swallows keys without storing text, and the router releases it.
  w->Deactivate();
  EXPECT_TRUE(w->OnKey(&typed));
  EXPECT_EQ(LineOf(w, 0), u"");
  EXPECT_FALSE(KrInputRouter::Instance()->Holds(w));
}

// With left Ctrl, these six keys are accelerators and insert nothing. Right Ctrl with 'a' is not
// one, so 'a' is typed.
TEST_F(TextWidgetTest, CtrlKeysAreSwallowedByAFieldWithoutOwner) {
  Options o;
  o.focus = true;
  KrTextWidget* w = Make(o);
  for (char k : {'c', 'v', 'x', 'z', 'y', 'r'})
    Send(KeyDown(k, KMOD_LCTRL, k));
  Send(KeyDown('a', KMOD_RCTRL, 'a'));  // not an accelerator: typed
  EXPECT_EQ(LineOf(w, 0), u"a");
}

// A field with user data does not join the router in the editor view and gets no cursor box. The
// standalone hook makes the next field count as playing, so it is held and focused.
TEST_F(TextWidgetTest, OwnedFieldTakesNoInputInTheEditorView) {
  int actor = 0;
  Options o;
  o.user = &actor;
  o.focus = true;
  Hooks().inGameMode = false;
  KrTextWidget* shown = Make(o);
  EXPECT_FALSE(KrInputRouter::Instance()->Holds(shown));
  EXPECT_EQ(shown->CursorBox(), nullptr);
  Hooks().standalone = true;  // a packed game counts as playing
  KrTextWidget* playing = Make(o);
  EXPECT_TRUE(KrInputRouter::Instance()->Holds(playing));
  EXPECT_EQ(KrInputRouter::Instance()->FocusedWidget(), playing);
  // An owner gets no Ctrl accelerators.
  EXPECT_EQ(KrInputRouter::Instance()->Accelerators().Count(), 0);
}

// The owning node carries the same user data as the field. While the hook refuses input, keys are
// still reported handled but change nothing, and hovering leaves the holder's tint at identity.
// Once input is accepted, hovering applies the style's darkening tint and leaving removes it.
TEST_F(TextWidgetTest, OwnerThatRefusesInputGetsNoKeysClicksOrHover) {
  int actor = 0;
  KrImNode* actorNode = new KrImNode();
  actorNode->SetUserData(&actor);
  tree->Insert(0, actorNode);
  Options o;
  o.parent = actorNode;
  o.user = &actor;
  o.focus = true;
  o.plateArgb = kClickPlate;
  o.style.tint = KrDarkeningTint();
  KrTextWidget* w = Make(o);
  Hooks().acceptsInput = false;
  SDL_Event typed = Typed('A');
  EXPECT_TRUE(w->OnKey(&typed));
  EXPECT_EQ(LineOf(w, 0), u"");
  w->OnMouseOver(false, true);
  EXPECT_TRUE(w->Holder()->LocalTint().IsIdentity());
  Hooks().acceptsInput = true;
  w->OnMouseOver(false, true);
  EXPECT_TRUE(w->Holder()->LocalTint() == KrDarkeningTint());
  w->OnMouseOver(false, false);
  EXPECT_TRUE(w->Holder()->LocalTint().IsIdentity());
  EXPECT_TRUE(w->OnKey(&typed));
  EXPECT_EQ(LineOf(w, 0), u"A");
}

TEST_F(TextWidgetTest, ClickPutsTheCursorOnTheNearerSideOfTheCharacter) {
  // Cells of "ABCA": A 0..3, B 4..8, C 9..11, A 12..15.
  const struct {
    int x, column;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {5, 1}, {7, 1}, {8, 2}, {10, 2},
               {11, 2}, {13, 3}, {14, 3}, {15, 4}, {30, 4}, {0, 0}};
  Options o;
  o.x = 10;
  o.y = 20;
  o.plateArgb = kClickPlate;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("ABCA"), 0);
  Draw();
  for (const auto& c : cases) {
    // Advancing the clock by 1000 keeps successive clicks from being taken as a double click.
    Hooks().ticks += 1000;
    Send(Motion(10 + c.x, 22));
    Send(Button(1, true, 10 + c.x, 22));
    // Clicks right of the text put the cursor at the end, column 4. The last case, x = 0, leaves
    // the cursor at the start, where the final picture draws it.
    Send(Button(1, false, 10 + c.x, 22));
    EXPECT_EQ(w->Column(), c.column) << c.x;
    EXPECT_TRUE(w->HasFocus());
  }
  Draw();
  Picture want = Blank();
  want.Text(10, 20, u"ABCA");
  want.Fill(10, 20, 2, kLineHeight, kWhite);
  // The click plate is nearly transparent: compare only the text rows'
  // glyph and cursor pixels.
  for (int x = 10; x < 26; ++x) {
    // Only pixels that the oracle draws away from the background are compared, since the plate
    // slightly changes the rest.
    if (want.At(x, 22) != kBackground) {
      EXPECT_EQ(ScreenRgb(screen, x, 22), want.At(x, 22)) << x;
    }
  }
}

TEST_F(TextWidgetTest, ClickBelowTheRowsTakesTheLastRowAndRightOfTextTheEnd) {
  Options o;
  o.h = 21;
  o.multi = true;
  o.plateArgb = kClickPlate;
  KrTextWidget* w = Make(o);
  w->SetLine(tvkString("A"), 0);
  w->SetLine(tvkString("BB"), 2);
  Draw();
  // The press at y 19 in a three-row, 21-pixel field falls on row 2 (19 x 3 / 21 = 2). Being right
  // of "BB", it puts the cursor at column 2.
  w->OnMouseButton(KrWidget::kLeftDown, 35, 19);
  EXPECT_EQ(w->Line(), 2);
  EXPECT_EQ(w->Row(), 2);
  EXPECT_EQ(w->Column(), 2);
  w->OnMouseButton(KrWidget::kLeftDown, 2, 60);  // clamped to the last row
  EXPECT_EQ(w->Line(), 2);
}

// A press at 5000 sets the anchor at column 0 and the release clears it to -1. The press at 5499
// comes 499 ticks later and counts as a double click, so it sets no anchor. The double click
// restarts the clock, so the press at 5600 is single again.
TEST_F(TextWidgetTest, DoubleClickSetsNoAnchorAndRightClickReportsScreenPoint) {
  Options o;
  o.x = 12;
  o.y = 16;
  o.plateArgb = kClickPlate;
  KrTextWidget* w = Make(o);
  EventLog log;
  w->AttachListener(&log);
  Hooks().ticks = 5000;
  w->OnMouseButton(KrWidget::kLeftDown, 1, 1);
  EXPECT_EQ(w->SelectionAnchor(), 0);
  w->OnMouseButton(KrWidget::kLeftUp, 1, 1);
  EXPECT_EQ(w->SelectionAnchor(), -1);
  Hooks().ticks = 5499;
  w->OnMouseButton(KrWidget::kLeftDown, 1, 1);
  EXPECT_EQ(w->SelectionAnchor(), -1);
  Hooks().ticks = 5600;  // the clock restarted at 0 after the double click
  w->OnMouseButton(KrWidget::kLeftDown, 1, 1);
  EXPECT_EQ(w->SelectionAnchor(), 0);
  Draw();
  log.entries.clear();
  // A right press at local (3, 2) reports kind 102 with the screen point 12 + 3 = 15 and 16 + 2 =
  // 18.
  w->OnMouseButton(KrWidget::kRightDown, 3, 2);
  ASSERT_EQ(log.Kinds(), (std::vector<int>{102}));
  EXPECT_EQ(log.entries[0].data, 15);
  EXPECT_EQ(log.entries[0].p3, 18);
}

// With six lines and three rows, each captured motion below the widget scrolls one line until the
// first line reaches 6 - 3 = 3. The cursor stays on the bottom row.
TEST_F(TextWidgetTest, DragToTheBottomScrollsOneLinePerMotion) {
  Options o;
  o.h = 21;
  o.multi = true;
  o.plateArgb = kClickPlate;
  KrTextWidget* w = Make(o);
  for (int i = 0; i < 6; ++i) w->SetLine(tvkString("A"), i);
  Draw();
  Send(Motion(1, 1));
  Hooks().ticks += 1000;
  Send(Button(1, true, 1, 1));
  EXPECT_EQ(w->SelectionAnchor(), 0);
  for (int step = 1; step <= 4; ++step) {
    Send(Motion(2, 40));  // captured: below the widget
    const int first = step < 3 ? step : 3;
    EXPECT_EQ(w->TextBox()->FirstVisibleLine(), first) << step;
    EXPECT_EQ(w->Line(), first + 2) << step;  // 3 * 20 / 21 = row 2
  }
  Send(Button(1, false, 2, 40));
  EXPECT_EQ(w->SelectionAnchor(), -1);
}

// The first shifted move sets the anchor where the cursor started. A second shifted move keeps it,
// and an unshifted move clears it to -1.
TEST_F(TextWidgetTest, ShiftNavigationSetsTheAnchorOnce) {
  Options o;
  o.h = 21;
  o.multi = true;
  o.focus = true;
  KrTextWidget* w = Make(o);
  Send(KeyDown(SDLK_DOWN, KMOD_LSHIFT));
  EXPECT_EQ(w->SelectionAnchor(), 0);
  Send(KeyDown(SDLK_DOWN, KMOD_RSHIFT));
  EXPECT_EQ(w->SelectionAnchor(), 0);
  Send(KeyDown(SDLK_UP));
  EXPECT_EQ(w->SelectionAnchor(), -1);
}

// The fields are 20 wide at x 0 and 30, so the click at 32 focuses b, and Tab then moves the focus
// to a.
TEST_F(TextWidgetTest, TabAndClicksMoveTheFocusBetweenFields) {
  Options o;
  o.plateArgb = kClickPlate;
  o.w = 20;
  KrTextWidget* a = Make(o);
  o.x = 30;
  KrTextWidget* b = Make(o);
  Draw();
  Send(Motion(32, 2));
  Hooks().ticks += 1000;
  Send(Button(1, true, 32, 2));
  Send(Button(1, false, 32, 2));
  EXPECT_TRUE(b->HasFocus());
  Send(KeyDown(SDLK_TAB));
  EXPECT_TRUE(a->HasFocus());
  EXPECT_FALSE(b->HasFocus());
  TypeText(u"C");
  EXPECT_EQ(LineOf(a, 0), u"C");
  EXPECT_EQ(LineOf(b, 0), u"");
  tree->Destroy(a);  // the focused field goes: keys reach nobody
  Send(KeyDown('B', 0, 'B'));
  EXPECT_EQ(LineOf(b, 0), u"");
}

}  // namespace
