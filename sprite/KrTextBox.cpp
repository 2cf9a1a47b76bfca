#include "sprite/KrTextBox.h"

#include "foundation/FixedPoint.h"
#include "sprite/KrAction.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

// The action of a font whose frames are the glyphs.
const char kGlyphActionName[] = "NONE";
// Line nodes sit behind anything else a user puts into the box (the text
// widget's cursor).
const int kLineNodeDepth = 65536;
const unsigned short kNoText[1] = {0};

void DeleteChildren(KrImNode* node) {
  while (KrImNode* child = node->FirstChild()) {
    DeleteChildren(child);
    delete child;  // unlinks itself from node
  }
}

int WideLength(const unsigned short* text) {
  int n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace

KrTextBox::KrTextBox(KrFontResource* textFont, int boxWidth, int boxHeight,
                     int spacing, int align, void* data)
    : width(boxWidth),
      height(boxHeight),
      lineCount(0),
      font(textFont),
      alignment(align),
      lineSpacing(spacing),
      scrollX(0),
      laidScrollX(0),
      firstVisibleLine(0),
      laidFirstLine(0),
      visibleRows(0),
      lineStep(0) {
  textBoxMarker = 1;
  userData = data;
  lineStep = lineSpacing + (font ? font->GetLineHeight() : 0);
  // An empty font (or a negative spacing) gives no row rather than a
  // division by zero.
  if (lineStep > 0 && height > 0) visibleRows = height / lineStep;
  // One spare line below the view of a box with several rows.
  lineCount = visibleRows > 1 ? visibleRows + 1 : visibleRows;
  for (int i = 0; i < lineCount; ++i) lines.PushBack(stTextLine());
}

KrTextBox::~KrTextBox() {
  // Inside the tree the children are gone already; a box deleted by hand
  // would otherwise leave its line nodes and glyph sprites behind.
  DeleteChildren(this);
}

KrNodeTree* KrTextBox::EngineTree() {
  KrStage* engine = KrStage::Engine();
  return engine ? engine->Tree() : 0;
}

KrAction* KrTextBox::GlyphAction() const {
  if (!font) return 0;
  KrAction* action = font->FindAction(tvkString(kGlyphActionName));
  // A font without the usual action name still has its glyphs in its first
  // action, the one its code map indexes.
  if (!action && font->GetActionCount() > 0) action = font->GetActionAt(0);
  return action;
}

KrImNode* KrTextBox::Clone() {
  KrTextBox* copy =
      new KrTextBox(font, width, height, lineSpacing, alignment, 0);
  for (int i = 0; i < lineCount; ++i) copy->SetLineText(GetLineText(i), i);
  return copy;
}

void KrTextBox::AddToRedraw(int window, bool shown) {
  KrStage* engine = KrStage::Engine();
  if (!engine || !shown) return;
  for (int i = 0; i < lineCount; ++i) {
    KrImNode* node = lines[i].lineNode;
    if (!node) continue;
    KrBounds area;
    bool any = false;
    for (KrImNode* c = node->FirstChild(); c; c = c->NextSibling()) {
      const KrBounds& b = c->Bounds(window);
      if (!b.IsValid()) continue;
      if (any) {
        area.DoUnion(b);
      } else {
        area = b;
        any = true;
      }
    }
    if (any) engine->RedrawList(window).AddRect(area);
  }
}

// Lines laid out before the box was attached (a filled clone) are laid out
// again rather than given a second set of sprites.
void KrTextBox::OnAttach() {
  KrImNode::OnAttach();
  for (int i = 0; i < lineCount; ++i) {
    ClearLayout(i);
    LayoutLine(i);
  }
}

void KrTextBox::SetLineText(const tvkString& text, int i) {
  tvkString copy(text);
  SetLineText(copy.GetWideBuf(), i);
}

int KrTextBox::FittingCount(const unsigned short* text, int n) {
  if (!font) return n;
  // Widths are summed as the 32-bit values the font stores.
  uint32_t whole = 0;
  for (int k = 0; k < n; ++k) whole += uint32_t(font->GlyphWidth(text[k]));
  if (int(whole) <= width) return n;
  int k = 0;
  uint32_t sum = 0;
  while (k < n && int(sum) <= width)
    sum += uint32_t(font->GlyphWidth(text[k++]));
  // k is one past the last prefix that fits; without the break flag only
  // characters that fit entirely are shown.
  if (font->BreakFlag() == 0 && k > 0) --k;
  return k;
}

void KrTextBox::SetLineText(const unsigned short* source, int i) {
  if (i < 0) return;
  // The text may live in this box's own lines, which the steps below
  // change or move: work on a copy.
  const int n = WideLength(source);
  GlGrowArray<unsigned short> text;
  for (int k = 0; k < n; ++k) text.PushBack(source[k]);
  while (lineCount <= i) {
    lines.PushBack(stTextLine());
    ++lineCount;
  }
  stTextLine& line = lines[i];
  if (scrollX == laidScrollX && firstVisibleLine == laidFirstLine && n > 0 &&
      n == line.Length()) {
    bool same = true;
    for (int k = 0; k < n && same; ++k) same = text[k] == line.characters[k];
    if (same) return;
  }
  KrNodeTree* tree = EngineTree();
  if (tree) ClearLayout(i);
  line.characters.Clear();
  if (n > 0) {
    while (fittingCounts.Count() <= i) fittingCounts.PushBack(0);
    int fit = FittingCount(text.Items(), n);
    fittingCounts[i] = (unsigned short)(fit > 0xFFFF ? 0xFFFF : fit);
    for (int k = 0; k < n; ++k) line.characters.PushBack(text[k]);
  }
  line.characters.PushBack(0);
  if (tree) LayoutLine(i);
}

void KrTextBox::GetLine(tvkString& out, int i) const {
  if (i < 0 || i >= lineCount) return;
  out = tvkString(lines[i].characters.Items());
}

const unsigned short* KrTextBox::GetLineText(int i) const {
  if (i < 0 || i >= lineCount) return kNoText;
  return lines[i].characters.Items();
}

stTextLine* KrTextBox::GetLineRecord(int i) {
  if (i < 0 || i >= lineCount) return 0;
  return &lines[i];
}

int KrTextBox::GetLineLength(int i) const {
  if (i < 0 || i >= lineCount) return 0;
  return lines[i].Length();
}

int KrTextBox::GetVisibleChars(int i) {
  if (i < 0 || i >= lineCount) return 0;
  while (fittingCounts.Count() <= i) fittingCounts.PushBack(0);
  const int fit = fittingCounts[i];
  const int length = lines[i].Length();
  return fit < length ? fit : length;
}

void KrTextBox::SetScrollX(int h) {
  scrollX = h;
  for (int i = 0; i < lineCount; ++i) SetLineText(GetLineText(i), i);
  laidScrollX = h;
}

void KrTextBox::SetAlignment(int a) {
  if (a == alignment) return;
  alignment = a;
  for (int i = 0; i < lineCount; ++i) {
    ClearLayout(i);
    LayoutLine(i);
  }
}

void KrTextBox::ClearLayout(int i) {
  stTextLine& line = lines[i];
  line.glyphs.Clear();
  if (!line.lineNode) return;
  if (KrNodeTree* tree = EngineTree()) tree->Destroy(line.lineNode);
  line.lineNode = 0;
}

void KrTextBox::RebuildView() {
  for (int i = laidFirstLine; i < laidFirstLine + visibleRows && i < lineCount;
       ++i)
    if (i >= 0) ClearLayout(i);
  for (int i = firstVisibleLine;
       i < firstVisibleLine + visibleRows && i < lineCount; ++i)
    LayoutLine(i);
  laidFirstLine = firstVisibleLine;
}

int KrTextBox::ScrollUp() {
  if (firstVisibleLine > 0) {
    --firstVisibleLine;
    RebuildView();
  }
  return firstVisibleLine;
}

int KrTextBox::ScrollDown() {
  if (firstVisibleLine + visibleRows < lineCount) {
    ++firstVisibleLine;
    RebuildView();
  }
  return firstVisibleLine;
}

int KrTextBox::PageUp() {
  if (firstVisibleLine <= 0) return 0;
  const int old = firstVisibleLine;
  firstVisibleLine -= visibleRows;
  if (firstVisibleLine < 0) firstVisibleLine = 0;
  RebuildView();
  return old - firstVisibleLine;
}

int KrTextBox::PageDown() {
  if (firstVisibleLine + visibleRows >= lineCount) return 0;
  const int old = firstVisibleLine;
  firstVisibleLine += visibleRows;
  if (firstVisibleLine > lineCount - visibleRows)
    firstVisibleLine = lineCount - visibleRows;
  RebuildView();
  return firstVisibleLine - old;
}

void KrTextBox::LayoutLine(int i) {
  if (i < 0 || i >= lineCount || i < firstVisibleLine ||
      i >= firstVisibleLine + visibleRows)
    return;
  KrNodeTree* tree = EngineTree();
  if (!tree || !font) return;
  KrAction* action = GlyphAction();
  stTextLine& line = lines[i];
  const int count = line.Length();
  const unsigned short* codes = line.characters.Items();
  line.glyphs.SetCount(count);
  for (int j = 0; j < count; ++j) line.glyphs[j] = 0;
  line.width = font->TextWidth(codes);
  int x0 = 0;
  if (alignment == kCentred)
    x0 = (width - line.width) / 2;
  else if (alignment == kRight)
    x0 = width - line.width;
  if (count == 0) return;
  if (!line.lineNode) {
    KrImNode* node = new KrImNode();
    node->SetDepth(kLineNodeDepth + i);
    tree->Insert(this, node);
    node->SetPosition(FixedPoint(x0),
                      FixedPoint(lineStep * (i - firstVisibleLine)));
    line.lineNode = node;
  }
  const int start = scrollX > 0 ? scrollX : 0;
  int end = count;
  const int shown = GetVisibleChars(i);
  if (shown < end - start) end = start + shown;
  const bool showsNamedAction =
      action && font->GetActionCount() > 0 && action != font->GetActionAt(0);
  uint32_t x = 0;
  for (int j = start; j < end; ++j) {
    const unsigned short c = codes[j];
    if (font->HasGlyph(c, true)) {
      KrRunFrame* frame = action ? action->GetFrame(font->GlyphIndex(c)) : 0;
      if (frame && frame->Width() >= 1) {
        KrSprite* sprite = new KrSprite(font, userData);
        sprite->SetHitTestable(userData != 0);
        if (showsNamedAction) sprite->ShowAction(tvkString(kGlyphActionName));
        sprite->ShowFrame(font->GlyphIndex(c));
        sprite->SetDepth(j);
        tree->Insert(line.lineNode, sprite);
        sprite->SetPosition(FixedPoint(int(x)), FixedPoint(0));
        sprite->SetQuality(1);
        line.glyphs[j] = sprite;
      }
    }
    x += uint32_t(font->GlyphWidth(c));
  }
}
