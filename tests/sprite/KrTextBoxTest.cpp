// KrTextBox on a headless screen with the block font: line counts, exact
// pixels of lines laid out, scrolled vertically and horizontally and
// aligned, the fitting rule with and without the break flag, glyph-less
// codes, layout reuse, clones and fonts that cannot show anything.
#include "sprite/KrTextBox.h"

#include <gtest/gtest.h>

#include <string>

#include "sprite/KrSprite.h"
#include "tests/sprite/WidgetTestSupport.h"

using namespace wtest;

namespace {

// Every box made through these helpers is inserted at the root of the fixture's tree, so Draw
// shows it and the tree holds it until a test calls tree->Destroy.
class TextBoxTest : public WidgetScreenTest {
 protected:
  // A box at (x, y) in the tree.
  KrTextBox* Box(int width, int height, int alignment = 0, int x = 5,
                 int y = 4, KrFontResource* f = nullptr) {
    // A null font argument falls back to the fixture's block font, so most tests pass only sizes
    // and position.
    KrTextBox* box =
        new KrTextBox(f ? f : font, width, height, 0, alignment, nullptr);
    box->SetPosition(FixedPoint(x), FixedPoint(y));
    tree->Insert(0, box);
    return box;
  }
  static void Set(KrTextBox* box, const std::u16string& s, int i) {
    // The cast relies on char16_t and unsigned short both being 16-bit units, and on c_str ending
    // the text with a zero unit.
    box->SetLineText(reinterpret_cast<const unsigned short*>(s.c_str()), i);
  }
  static std::u16string Line(KrTextBox* box, int i) {
    // Reads the stored line up to its terminating zero, so it compares the text exactly as the box
    // keeps it.
    return std::u16string(
        reinterpret_cast<const char16_t*>(box->GetLineText(i)));
  }
  // Counts the glyph sprites under the line's node, giving 0 when the record or the node is
  // absent, as it is for lines out of view, empty lines or boxes with no rows.
  static int SpriteCount(KrTextBox* box, int i) {
    stTextLine* line = box->GetLineRecord(i);
    int n = 0;
    if (line && line->lineNode)
      for (KrImNode* c = line->lineNode->FirstChild(); c; c = c->NextSibling())
        ++n;
    return n;
  }
};

// Rows are the whole line heights that fit: 13 gives 1 and 21 gives 3. A spare stored line is
// added only when there are at least two rows, so 14 gives 3 lines while 7 and 13 give 1.
TEST_F(TextBoxTest, LineCountsFollowTheRowsWithOneSpareBelowSeveral) {
  const struct {
    int height, rows, lines;
  } cases[] = {{7, 1, 1},  {13, 1, 1}, {14, 2, 3},
               {21, 3, 4}, {6, 0, 0},  {0, 0, 0}};
  for (const auto& c : cases) {
    // These boxes live on the stack and are never inserted, so only their counts are checked.
    KrTextBox box(font, 40, c.height, 0, 0, nullptr);
    EXPECT_EQ(box.VisibleRows(), c.rows) << c.height;
    EXPECT_EQ(box.LineCount(), c.lines) << c.height;
  }
  // A box lower than a row stores lines set into it but shows none.
  KrTextBox* low = Box(40, 6);
  Set(low, u"AB", 2);
  EXPECT_EQ(low->LineCount(), 3);
  EXPECT_EQ(Line(low, 2), u"AB");
  EXPECT_EQ(SpriteCount(low, 2), 0);
  Draw();
  EXPECT_EQ(Differences(screen, Blank()), "");
}

// Line i is drawn at the box's y plus i times kLineHeight, starting at the box's left edge.
TEST_F(TextBoxTest, TwoLinesShownAtTheirRows) {
  KrTextBox* box = Box(40, 14);
  Set(box, u"AB C", 0);
  Set(box, u"CAB", 1);
  Draw();
  Picture want = Blank();
  want.Text(5, 4, u"AB C");
  want.Text(5, 4 + kLineHeight, u"CAB");
  EXPECT_EQ(Differences(screen, want), "");
  // The space gets no sprite but moves C along.
  EXPECT_EQ(SpriteCount(box, 0), 3);
  EXPECT_EQ(box->GetLineRecord(0)->glyphs[2], nullptr);
  EXPECT_EQ(box->GetLineRecord(0)->width, TextWidth(u"AB C"));
}

TEST_F(TextBoxTest, ScrolledDownAndBackShowsTheLinesOfTheView) {
  KrTextBox* box = Box(40, 14);  // two rows, three lines
  const std::u16string text[] = {u"A", u"BB", u"CCC", u"ABC"};
  for (int i = 0; i < 4; ++i) Set(box, text[i], i);
  EXPECT_EQ(box->LineCount(), 4);
  const struct {
    const char* op;
    int result, first;
  } steps[] = {{"down", 1, 1}, {"down", 2, 2}, {"down", 2, 2},
               {"pageup", 2, 0}, {"pageup", 0, 0}, {"up", 0, 0},
               {"pagedown", 2, 2}, {"pagedown", 0, 2}, {"up", 1, 1}};
  for (const auto& s : steps) {
    std::string op = s.op;
    // Dispatches on the step's name to the matching scroll call.
    int r = op == "down" ? box->ScrollDown()
            : op == "up" ? box->ScrollUp()
            : op == "pageup" ? box->PageUp()
                             : box->PageDown();
    EXPECT_EQ(r, s.result) << op;
    EXPECT_EQ(box->FirstVisibleLine(), s.first) << op;
    Draw();
    Picture want = Blank();
    want.Text(5, 4, text[s.first]);
    // s.first never exceeds 2, so text[s.first + 1] stays within the four lines.
    want.Text(5, 4 + kLineHeight, text[s.first + 1]);
    EXPECT_EQ(Differences(screen, want), "") << op;
    // Only the two lines in view hold sprites, and lines scrolled out lose theirs.
    for (int i = 0; i < 4; ++i) {
      bool shown = i == s.first || i == s.first + 1;
      EXPECT_EQ(SpriteCount(box, i) > 0, shown) << op << " line " << i;
    }
  }
}

// Without the flag, a character fits only if the prefix ending with it is no wider than the box:
// width 11 takes "AB" (9) but not "ABC" (12). With the flag, the first character crossing the edge
// also counts, so 11 gives 3 and 3 gives 1. Width 40 stops at the text's four characters.
TEST_F(TextBoxTest, FittingCountWithAndWithoutTheBreakFlag) {
  // Prefix widths of "ABCA": 4, 9, 12, 16.
  const struct {
    int width;
    uint16_t breakFlag;
    int fit;
  } cases[] = {{11, 0, 2}, {11, 1, 3}, {12, 0, 3}, {12, 1, 4},
               {16, 0, 4}, {3, 0, 0},  {3, 1, 1},  {40, 0, 4}};
  for (const auto& c : cases) {
    KrFontResource* f = LoadFont(c.breakFlag);
    ASSERT_TRUE(f);
    KrTextBox* box = Box(c.width, 7, 0, 5, 4, f);
    Set(box, u"ABCA", 0);
    EXPECT_EQ(box->GetVisibleChars(0), c.fit)
        << c.width << " break " << c.breakFlag;
    // One sprite is built per fitting character and none for the rest.
    EXPECT_EQ(SpriteCount(box, 0), c.fit);
    // The box is destroyed before f is deleted because the box was built on that font.
    tree->Destroy(box);
    delete f;
  }
}

TEST_F(TextBoxTest, HorizontalScrollShowsTheFittingCountFromTheScroll) {
  KrTextBox* box = Box(11, 14);
  Set(box, u"ABCA", 0);  // two fit
  Set(box, u"C", 1);
  box->SetScrollX(1);
  Draw();
  Picture want = Blank();
  want.Text(5, 4, u"BC");
  EXPECT_EQ(Differences(screen, want), "");  // line 1 has nothing left
  box->SetScrollX(0);
  Draw();
  want = Blank();
  want.Text(5, 4, u"AB");
  want.Text(5, 4 + kLineHeight, u"C");
  EXPECT_EQ(Differences(screen, want), "");
}

// Alignment 1 centres and 2 right-aligns; 7 is handled like left alignment. For "AB" (9 wide) in
// 30 pixels, the offsets are (30 - 9) / 2 = 10 and 21. Text wider than the box gets negative
// offsets: 8 B's are 40 wide, giving -5 and -10.
TEST_F(TextBoxTest, CentredAndRightAlignment) {
  const struct {
    int alignment;
    std::u16string text;
    int x0;
  } cases[] = {{1, u"AB", (30 - 9) / 2}, {2, u"AB", 30 - 9}, {7, u"AB", 0},
               {1, u"BBBBBBBB", (30 - 40) / 2}, {2, u"BBBBBBBB", 30 - 40}};
  for (const auto& c : cases) {
    KrTextBox* box = Box(30, 7, c.alignment, 20, 10);
    Set(box, c.text, 0);
    Draw();
    // The line node's X is relative to the box, so it equals the offset alone.
    EXPECT_EQ(box->GetLineRecord(0)->lineNode->X(), c.x0) << c.alignment;
    // Pixels are compared only for the text that fits, because the wider text runs outside the
    // box.
    if (c.text == u"AB") {
      Picture want = Blank();
      want.Text(20 + c.x0, 10, c.text);
      EXPECT_EQ(Differences(screen, want), "") << c.alignment;
    }
    tree->Destroy(box);
    // Drawing after the destroy clears the screen for the next case.
    Draw();
  }
  KrTextBox* box = Box(30, 7, 0, 20, 10);
  Set(box, u"AB", 0);
  // Changing the alignment after the text is set re-lays the line already there, moving it to 20 +
  // 21.
  box->SetAlignment(2);
  Draw();
  Picture want = Blank();
  want.Text(20 + 21, 10, u"AB");
  EXPECT_EQ(Differences(screen, want), "");
}

// '?' and U+4E2D have no glyph in the block font: each advances 3 pixels like the space and gets
// no sprite. The width is 4 for A, 3 + 3 for the two codes and 5 for B.
TEST_F(TextBoxTest, CodesWithoutGlyphAdvanceLikeTheSpaceAndShowNothing) {
  KrTextBox* box = Box(60, 7);
  const std::u16string text = u"A?\u4e2dB";
  Set(box, text, 0);
  Draw();
  Picture want = Blank();
  want.Text(5, 4, text);  // the oracle knows no '?' either
  EXPECT_EQ(Differences(screen, want), "");
  EXPECT_EQ(box->GetLineRecord(0)->width, 4 + 3 + 3 + 5);
  EXPECT_EQ(SpriteCount(box, 0), 2);
}

// Setting identical text reuses both the sprite and the line node. New text rebuilds the line,
// still with one sprite per glyph.
TEST_F(TextBoxTest, SettingTheSameTextKeepsTheSprites) {
  KrTextBox* box = Box(40, 7);
  Set(box, u"AB", 0);
  KrSprite* first = box->GetLineRecord(0)->glyphs[0];
  KrImNode* node = box->GetLineRecord(0)->lineNode;
  Set(box, u"AB", 0);
  EXPECT_EQ(box->GetLineRecord(0)->glyphs[0], first);
  EXPECT_EQ(box->GetLineRecord(0)->lineNode, node);
  Set(box, u"AC", 0);
  EXPECT_EQ(SpriteCount(box, 0), 2);
  EXPECT_EQ(Line(box, 0), u"AC");
  tvkString out;
  box->GetLine(out, 0);
  EXPECT_TRUE(out == tvkString("AC"));
  tvkString untouched("keep");
  // GetLine with an index past the stored lines leaves the destination string as it was.
  box->GetLine(untouched, 5);
  EXPECT_TRUE(untouched == tvkString("keep"));
  box->SetLineText(tvkString("BA"), 0);
  EXPECT_EQ(Line(box, 0), u"BA");
  // Empty text removes the line's node entirely, rather than keeping an empty one.
  Set(box, u"", 0);
  EXPECT_EQ(box->GetLineRecord(0)->lineNode, nullptr);
  EXPECT_EQ(box->GetLineLength(0), 0);
}

// Glyphs of a box made with user data are hit-testable and carry that pointer. A clone carries
// neither.
TEST_F(TextBoxTest, ClonesHaveNoUserDataAndOneSetOfSprites) {
  int owner = 0;
  KrTextBox* box = new KrTextBox(font, 40, 14, 0, 0, &owner);
  box->SetPosition(FixedPoint(5), FixedPoint(4));
  tree->Insert(0, box);
  Set(box, u"AB", 0);
  Set(box, u"C", 1);
  EXPECT_TRUE(box->GetLineRecord(0)->glyphs[0]->IsHitTestable());
  EXPECT_EQ(box->GetLineRecord(0)->glyphs[0]->UserData(), &owner);
  KrTextBox* copy = static_cast<KrTextBox*>(box->Clone());
  copy->SetPosition(FixedPoint(50), FixedPoint(30));
  // The clone is laid out by Clone itself, so right after the insert it holds exactly one set of
  // sprites: 2 and 1, not doubled.
  tree->Insert(0, copy);  // laid out before it was attached
  EXPECT_EQ(SpriteCount(copy, 0), 2);
  EXPECT_EQ(SpriteCount(copy, 1), 1);
  EXPECT_FALSE(copy->GetLineRecord(0)->glyphs[0]->IsHitTestable());
  EXPECT_EQ(copy->UserData(), nullptr);
  Draw();
  Picture want = Blank();
  want.Text(5, 4, u"AB");
  want.Text(5, 4 + kLineHeight, u"C");
  want.Text(50, 30, u"AB");
  want.Text(50, 30 + kLineHeight, u"C");
  EXPECT_EQ(Differences(screen, want), "");
  // A clone never inserted is deleted with its line nodes (the sanitizer
  // build reports a leak otherwise).
  delete box->Clone();
}

// The empty block font is read from a version-5 record.
TEST_F(TextBoxTest, EmptyAndMissingFontsShowNothingAndStoreText) {
  fixture::FontSpec empty = fixture::BlockFontSpec({}, kLineHeight);
  SetResourceFileVersion(5);
  fixture::Bytes bytes = fixture::BlockFontRecord(empty, 5);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrResource* r = KrResourceFactory::Instance()->Create(
      KrResource::kFont, uint32_t(bytes.size()), stream);
  tvkRWclose(stream);
  // The version is reset before the assert, so a failed load does not leave version 5 set for
  // later tests.
  SetResourceFileVersion(0);
  ASSERT_TRUE(r);
  KrFontResource* glyphless = r->AsFont();
  // The same checks run on a glyph-less font and on no font at all. Neither yields rows, even at
  // height 20, yet text is stored, ScrollDown still returns 1 and PageUp moves 0.
  for (KrFontResource* f : {glyphless, static_cast<KrFontResource*>(nullptr)}) {
    KrTextBox* box = new KrTextBox(f, 40, 20, 0, 0, nullptr);
    tree->Insert(0, box);
    EXPECT_EQ(box->VisibleRows(), 0);
    Set(box, u"ABC", 1);
    EXPECT_EQ(Line(box, 1), u"ABC");
    EXPECT_EQ(box->ScrollDown(), 1);
    box->SetScrollX(2);
    box->SetAlignment(1);
    EXPECT_EQ(box->PageUp(), 0);  // a page of no rows
    Draw();
    EXPECT_EQ(Differences(screen, Blank()), "");
    tree->Destroy(box);
  }
  // The test owns the resource from the factory and deletes it after every box built on it is
  // destroyed.
  delete glyphless;
}

}  // namespace
