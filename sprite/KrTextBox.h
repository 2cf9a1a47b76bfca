// KrTextBox: lines of 16-bit character codes shown in a bitmap font. The box
// draws nothing itself: each line in a visible row gets a plain line node,
// and each shown character of it a sprite of the font showing the glyph.
//
// The box has a fixed size. Lines below its height stay stored, hidden until
// the box scrolls vertically; characters past its width stay stored, hidden
// until it scrolls horizontally (one scroll position for every line). A
// character is shown when it lies between the horizontal scroll and the
// line's fitting count, the number of characters from the line start that
// fit in the width.
#ifndef TVK_SPRITE_KRTEXTBOX_H
#define TVK_SPRITE_KRTEXTBOX_H

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"
#include "sprite/KrImNode.h"

class KrAction;
class KrFontResource;
class KrNodeTree;
class KrSprite;

// One line of a text box, kept by value.
struct stTextLine {
  stTextLine() : lineNode(0), width(0) { characters.PushBack(0); }

  GlGrowArray<unsigned short> characters;  // the codes and one 0
  KrImNode* lineNode;                      // null while not laid out
  GlGrowArray<KrSprite*> glyphs;           // per character, or null
  int width;                               // pixels of the whole line

  int Length() const { return characters.Count() - 1; }
};

class KrTextBox : public KrImNode {
 public:
  enum Alignment { kLeft = 0, kCentred = 1, kRight = 2 };

  // A box of width x height pixels (rows of the font's line height plus
  // lineSpacing). userData (the owning actor) goes to every glyph sprite,
  // which is hit-testable only with it. The font is not owned and may be
  // null (nothing shows).
  KrTextBox(KrFontResource* font, int width, int height, int lineSpacing,
            int alignment, void* userData);
  // Line nodes still below the box (a box deleted outside the tree) go with
  // it.
  ~KrTextBox() override;

  KrTextBox* AsTextBox() override { return this; }
  // Same font, size, spacing and alignment, the same lines, no user data.
  KrImNode* Clone() override;
  // Queues the glyphs' area while the box is visible.
  void AddToRedraw(int window, bool shown) override;
  // Lays every line out afresh.
  void OnAttach() override;

  // Replaces line i (growing the box's lines when i is past the last);
  // nothing for i < 0.
  void SetLineText(const unsigned short* text, int i);
  void SetLineText(const tvkString& text, int i);
  // out = line i; unchanged for i outside the lines.
  void GetLine(tvkString& out, int i) const;
  // Line i's codes, zero-terminated; an empty text outside the lines.
  const unsigned short* GetLineText(int i) const;
  stTextLine* GetLineRecord(int i);
  int GetLineLength(int i) const;
  // Characters of line i that fit the width: the smaller of its fitting
  // count and its length.
  int GetVisibleChars(int i);

  void SetScrollX(int h);
  void SetAlignment(int a);
  // One line or one page up or down. The line forms return the first
  // visible line; the page forms the number of lines moved.
  int ScrollUp();
  int ScrollDown();
  int PageUp();
  int PageDown();
  void LayoutLine(int i);

  int Width() const { return width; }
  int Height() const { return height; }
  int LineCount() const { return lineCount; }
  int LineStep() const { return lineStep; }
  int VisibleRows() const { return visibleRows; }
  int FirstVisibleLine() const { return firstVisibleLine; }
  int ScrollX() const { return scrollX; }
  int Alignment() const { return alignment; }
  KrFontResource* Font() const { return font; }

 private:
  static KrNodeTree* EngineTree();
  void ClearLayout(int i);
  void RebuildView();
  int FittingCount(const unsigned short* text, int n);
  KrAction* GlyphAction() const;

  int width;
  int height;
  int lineCount;
  GlGrowArray<stTextLine> lines;
  KrFontResource* font;
  int alignment;
  int lineSpacing;
  GlGrowArray<unsigned short> fittingCounts;
  int scrollX;
  int laidScrollX;
  int firstVisibleLine;
  int laidFirstLine;
  int visibleRows;
  int lineStep;
};

#endif
