/*
 * Builds and drives a text widget in the engine's node tree. The constructors only record settings
 * through Init; OnAttach later creates a holder node with the plate box, the text box, the bevel
 * and, for a field that takes input, a cursor box inside the text box. The cursor state is line
 * (an index into the text box's lines), row (its visible row) and column (counted from scrollX).
 * The mouse handlers and the cursor and page movers change that state, and Redraw clamps column
 * and moves the cursor box. The widget frees the plate and cursor resources and the bevel after
 * deleting its child nodes.
 */
#include "sprite/KrTextWidget.h"

#include "foundation/FixedPoint.h"
#include "sprite/KrBevelElement.h"
#include "sprite/KrBox.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrInputRouter.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrTextBox.h"
#include "sprite/KrWidgetHooks.h"

namespace {

const char kPlateName[] = "TextWidget Plate";
const char kCursorName[] = "KrTextWidget cursor";
const int kCursorWidth = 2;
// In front of the text box's line nodes.
const int kCursorDepth = 0x10200;
// An editable field without a plate of its own still gets one, nearly
// transparent, so that clicks between the glyphs hit it.
const uint8_t kClickPlateAlpha = 1;
// Two left presses less than this many ticks apart count as a double click in OnMouseButton.
const uint32_t kDoubleClickMs = 500;
// Keys every widget without an owner swallows with Ctrl held.
const uint32_t kCtrlBits = KMOD_LCTRL | KMOD_RCTRL;
const int kSwallowedCtrlKeys[] = {'c', 'v', 'x', 'z', 'y', 'r'};

// Null when there is no engine stage, and callers then build nothing.
KrNodeTree* EngineTree() {
  KrStage* engine = KrStage::Engine();
  return engine ? engine->Tree() : 0;
}

// Only a colour whose packed value is 0 is replaced; every other colour passes through unchanged.
KrColor BlackForZero(KrColor c) {
  if (c.ToU32() == 0) c.Set(0, 0, 0, 255);
  return c;
}

// Goes depth first, so each child's own children are deleted before it; because deleting a child
// unlinks it, FirstChild returns the next child until none is left.
void DeleteChildren(KrImNode* node) {
  while (KrImNode* child = node->FirstChild()) {
    DeleteChildren(child);
    delete child;  // unlinks itself from node
  }
}

}  // namespace

// Font and colours go into the inherited style before Init, while the plate colour is handed to
// Init and stored apart from the style.
KrTextWidget::KrTextWidget(KrFontResource* font, int w, int h, int align,
                           void* data, bool multi, bool edit, bool withBorder,
                           bool withPlate, bool focusAtStart,
                           KrColor baseColour, KrColor highlightColour,
                           KrColor plateCol, KrWidgetStyle widgetStyle)
    : KrWidget(widgetStyle) {
  style.font = font;
  style.baseColor = BlackForZero(baseColour);
  style.highlightColor = BlackForZero(highlightColour);
  Init(w, h, align, data, multi, edit, withBorder, withPlate, focusAtStart,
       BlackForZero(plateCol));
}

// The style reaches KrWidget as given, so its colours skip the zero-to-black rule.
KrTextWidget::KrTextWidget(int w, int h, bool withBorder, bool withPlate,
                           bool edit, const KrWidgetStyle& widgetStyle,
                           bool multi)
    : KrWidget(widgetStyle) {
  Init(w, h, KrTextBox::kLeft, 0, multi, edit, withBorder, withPlate, false,
       widgetStyle.baseColor);
}

// No node exists after this; hasFocus only records the wish, and OnAttach asks the router for the
// focus.
void KrTextWidget::Init(int w, int h, int align, void* data, bool multi,
                        bool edit, bool withBorder, bool withPlate,
                        bool focusAtStart, KrColor plateCol) {
  width = w;
  height = h;
  border = withBorder ? 1 : 0;
  plate = withPlate ? 1 : 0;
  editable = edit ? 1 : 0;
  column = 0;
  scrollX = 0;
  lastClickTime = 0;
  holder = 0;
  bevel = 0;
  plateResource = 0;
  cursorResource = 0;
  plateBox = 0;
  cursorBox = 0;
  textBox = 0;
  hasFocus = focusAtStart ? 1 : 0;
  reportedLine = 0;
  line = 0;
  row = 0;
  multiLine = multi ? 1 : 0;
  // -1 means no drag selection is in progress.
  selectionAnchor = -1;
  active = 1;
  alignment = align;
  plateColour = plateCol;
  userData = data;
  if (!data)
    for (int key : kSwallowedCtrlKeys) AddAccelerator(kCtrlBits, key);
}

KrTextWidget::~KrTextWidget() {
  // The nodes showing the resources go first; inside the tree they are
  // gone already.
  DeleteChildren(this);
  delete plateResource;
  delete cursorResource;
  delete bevel;
}

void KrTextWidget::OnAttach() {
  KrWidget::OnAttach();
  KrNodeTree* tree = EngineTree();
  // Built once: a widget inserted again keeps its nodes.
  if (holder || !tree) return;
  holder = new KrImNode();
  tree->Insert(this, holder);

  // A plate is made when asked for, or for an editable field whose plate alpha is exactly
  // kClickPlateAlpha.
  if (plate || (editable && plateColour.alpha == kClickPlateAlpha)) {
    plateResource = new KrBoxResource(tvkString(kPlateName), width, height,
                                      &plateColour, 1, KrBoxResource::kFilled);
    plateBox = new KrBox(plateResource);
    tree->Insert(holder, plateBox);
    plateBox->SetUserData(userData);
  }

  KrFontResource* font = style.font;
  const int lineHeight = font ? font->GetLineHeight() : 0;
  // Only a read-only widget with user data uses its alignment; the others are left aligned, like
  // SetEditable when editing begins.
  const int boxAlignment = userData && !editable ? alignment : KrTextBox::kLeft;
  // A border takes one pixel on each side, so the box is width - 2 wide and inset by 1. A
  // single-line box is one line high and centred: height 30 and line height 16 give y = 7.
  textBox = new KrTextBox(font, border ? width - 2 : width,
                          multiLine ? height : lineHeight, 0, boxAlignment,
                          userData);
  const int inset = border ? 1 : 0;
  const int y = multiLine ? inset : (height - lineHeight) / 2;
  textBox->SetPosition(FixedPoint(inset), FixedPoint(y));
  tree->Insert(holder, textBox);

  if (border) {
    bevel = new KrBevelElement(width, height, &style.baseColor, userData);
    bevel->AddToTree(KrStage::Engine(), holder);
    bevel->DrawIn();
  }

  if (!editable) return;
  // Outside a game (the editor's view) an actor's field shows its text but
  // takes no input.
  const KrWidgetHooks& hooks = CurrentWidgetHooks();
  if (userData && !hooks.InGameMode() && !hooks.IsStandalone()) return;
  KrInputRouter* router = KrInputRouter::Instance();
  router->AddWidget(this);
  CreateCursor();
  if (hasFocus) router->SetFocus(this);
}

// Returns early when a cursor exists or before OnAttach has made the text box, so SetEditable may
// call it again. The cursor is a child of the text box and starts hidden.
void KrTextWidget::CreateCursor() {
  KrNodeTree* tree = EngineTree();
  if (cursorBox || !textBox || !tree) return;
  const int lineHeight = style.font ? style.font->GetLineHeight() : 0;
  cursorResource =
      new KrBoxResource(tvkString(kCursorName), kCursorWidth, lineHeight,
                        &style.highlightColor, 1, KrBoxResource::kFilled);
  cursorBox = new KrBox(cursorResource);
  cursorBox->SetVisible(0);
  cursorBox->SetDepth(kCursorDepth);
  tree->Insert(textBox, cursorBox);
}

int KrTextWidget::GetLineCount() const {
  return textBox ? textBox->LineCount() : 0;
}

void KrTextWidget::GetLine(tvkString& out, int i) const {
  if (textBox) textBox->GetLine(out, i);
}

// An editable widget moves its column to the number of characters of line i that fit the box.
void KrTextWidget::SetLine(const tvkString& text, int i) {
  if (!textBox) return;
  textBox->SetLineText(text, i);
  if (editable) column = textBox->GetVisibleChars(i);
  Redraw();
}

int KrTextWidget::GetVisibleLineCount() const {
  return textBox ? textBox->VisibleRows() : 0;
}

// Example: 12 of a 20-character line fit, scrolled by 15, so min(12, 5) = 5 show; scrolled past
// the end, 0 show.
int KrTextWidget::ShownChars() const {
  if (!textBox) return 0;
  const int fit = textBox->GetVisibleChars(line);
  int rest = textBox->GetLineLength(line) - scrollX;
  if (rest < 0) rest = 0;
  return fit < rest ? fit : rest;
}

int KrTextWidget::TextWidthFrom(int first, int count) const {
  if (!textBox || !style.font || first < 0 || count <= 0 ||
      first >= textBox->GetLineLength(line))
    return 0;
  const unsigned short* codes = textBox->GetLineText(line) + first;
  return style.font->TextWidth(codes, count);
}

void KrTextWidget::ScrollTo(int h) {
  scrollX = h;
  if (textBox) textBox->SetScrollX(h);
}

// The cursor goes at the width of the shown text before the column, on its visible row: column 3
// over glyphs 6, 7 and 6 pixels wide gives x 19.
void KrTextWidget::Redraw() {
  if (!cursorBox || !editable || !KrStage::Engine() || !textBox) return;
  const int visible = ShownChars();
  if (column > visible) column = visible;
  if (column < 0) column = 0;
  const int x = TextWidthFrom(scrollX, column);
  const int y = textBox->LineStep() * row;
  cursorBox->SetVisible(hasFocus ? 1 : 0);
  cursorBox->SetPosition(FixedPoint(x), FixedPoint(y));
  // kLineChanged fires only here, so listeners learn of a line change at the next Redraw.
  if (line != reportedLine) {
    reportedLine = line;
    FireEvent(kLineChanged, 0, 0, 0, 0);
  }
}

// The cursor goes with the input: a widget that no longer takes keys shows
// none.
void KrTextWidget::SetEditable(bool on) {
  if (on && !editable) {
    editable = 1;
    if (textBox) textBox->SetAlignment(KrTextBox::kLeft);
    CreateCursor();
    KrInputRouter::Instance()->AddWidget(this);
    // Lines set while it was read-only may have left the cursor past them.
    Redraw();
  } else if (!on && editable) {
    editable = 0;
    if (textBox) textBox->SetAlignment(alignment);
    KrInputRouter::Instance()->RemoveWidget(this);
    hasFocus = 0;
    if (cursorBox) cursorBox->SetVisible(0);
  }
}

// Unlike SetEditable(false), this keeps editable, but every input handler checks active first.
void KrTextWidget::Deactivate() {
  active = 0;
  KrInputRouter::Instance()->RemoveWidget(this);
  hasFocus = 0;
  if (cursorBox) cursorBox->SetVisible(0);
}

// A parent without user data never blocks input; otherwise the hooks decide for that owner.
bool KrTextWidget::InputAllowed() const {
  KrImNode* parent = Parent();
  if (!parent || !parent->UserData()) return true;
  return CurrentWidgetHooks().ActorAcceptsInput(parent->UserData());
}

void KrTextWidget::OnFocus(bool gained) {
  if (!active || !editable) return;
  if (cursorBox) cursorBox->SetVisible(gained ? 1 : 0);
  hasFocus = gained ? 1 : 0;
  if (gained) FireEvent(kFocusGained, 0, 0, 0, 0);
}

// Leaving always clears the tint; entering applies the style's tint only when the owner takes
// input now.
void KrTextWidget::OnMouseOver(bool, bool entered) {
  if (!active || !editable || !holder) return;
  if (!entered)
    holder->SetTint(KrTint());
  else if (InputAllowed())
    holder->SetTint(style.tint);
}

// Line moves by the same amount as row; above the top both become 0, and past the end only line is
// clamped, to the last line or 0.
void KrTextWidget::MoveToRow(int newRow) {
  line += newRow - row;
  row = newRow;
  if (line < 0) {
    line = 0;
    row = 0;
  }
  const int count = GetLineCount();
  if (line >= count) line = count > 0 ? count - 1 : 0;
}

// A click on a shown character puts the cursor on the nearer side of it;
// left of the text, before the first; right of it, after the last.
int KrTextWidget::ColumnAtClick(int x) const {
  const int visible = ShownChars();
  if (x < 0 || !style.font) return 0;
  const unsigned short* codes = textBox->GetLineText(line);
  int w = 0;
  // w is the right edge of glyph i, and a hit past its middle returns i. Example: glyphs 8 wide
  // and x = 13 land in glyph 2 (8..16) past 12, giving column 2.
  for (int i = 1; i <= visible; ++i) {
    const int g = style.font->GlyphWidth(codes[scrollX + i - 1]);
    w += g;
    if (w - g <= x && x < w) return x > w - g / 2 ? i : i - 1;
  }
  return visible;
}

// Picks the first boundary at or right of x, with no nearer-side rounding.
int KrTextWidget::ColumnAtDrag(int x) const {
  const int visible = ShownChars();
  for (int i = 0; i < visible; ++i)
    if (TextWidthFrom(scrollX, i) >= x) return i;
  return visible;
}

void KrTextWidget::OnMouseButton(int kind, int x, int y) {
  if (!active || !editable) return;
  bool doubleClick = false;
  if (kind == kLeftDown) {
    const uint32_t now = CurrentWidgetHooks().Ticks();
    // Unsigned subtraction keeps the gap correct across tick wraparound. A double click resets the
    // time to 0, so a third press starts a new pair.
    if (now - lastClickTime < kDoubleClickMs) {
      doubleClick = true;
      lastClickTime = 0;
    } else {
      lastClickTime = now;
    }
  }
  if (!InputAllowed()) return;
  if (kind == kLeftDown && textBox) {
    const int step = textBox->LineStep();
    const int rows = textBox->VisibleRows();
    // Example: a 16-pixel line step and y = 40 give row 2, clamped to the visible rows.
    int newRow = step > 0 ? y / step : 0;
    if (newRow > rows - 1) newRow = rows - 1;
    if (newRow < 0) newRow = 0;
    MoveToRow(newRow);
    column = ColumnAtClick(x);
    Redraw();
    KrInputRouter::Instance()->SetFocus(this);
  } else if (kind == kRightDown) {
    FixedPoint screen[2];
    // Reports the press in screen coordinates and skips the selection step below.
    LocalToScreen(x, y, screen, 0);
    FireEvent(kRightButton, screen[0].ToIntRounded(),
              intptr_t(screen[1].ToIntRounded()), 0, 0);
    return;
  }
  // A double click leaves the selection anchor as it was; otherwise a left press anchors at the
  // cursor line and a left release clears it.
  if (doubleClick) return;
  if (kind == kLeftDown)
    selectionAnchor = line;
  else if (kind == kLeftUp && selectionAnchor != -1)
    selectionAnchor = -1;
}

void KrTextWidget::OnMouseMove(bool buttonDown, int x, int y) {
  if (!active || !editable || !buttonDown || selectionAnchor == -1 ||
      !textBox)
    return;
  // Dragging on the top or bottom pixel row scrolls one line and pins y to that edge.
  if (y >= height - 1) {
    ScrollLineDown();
    y = height - 1;
  } else if (y < 1) {
    ScrollLineUp();
    y = 0;
  }
  const int rows = textBox->VisibleRows();
  // Example: 4 rows in a 64-pixel widget and y = 40 give 4 * 40 / 64 = 2.5, so row 2.
  int newRow = height > 0 ? int(float(rows) * float(y) / float(height)) : 0;
  if (newRow > rows - 1) newRow = rows - 1;
  if (newRow < 0) newRow = 0;
  MoveToRow(newRow);
  column = ColumnAtDrag(x);
  Redraw();
}

// At the top row the text box scrolls instead. Neither mover redraws; OnKey calls Redraw after
// them.
void KrTextWidget::CursorUp() {
  if (--line < 0) line = 0;
  if (--row < 0) {
    row = 0;
    if (textBox) textBox->ScrollUp();
  }
}

void KrTextWidget::CursorDown() {
  const int count = GetLineCount();
  if (++line > count - 1) line = count > 0 ? count - 1 : 0;
  const int rows = GetVisibleLineCount();
  if (++row >= rows) {
    row = rows > 0 ? rows - 1 : 0;
    if (textBox) textBox->ScrollDown();
  }
}

// Line moves by the count the text box's PageUp returns, clamped at 0.
int KrTextWidget::PageUp() {
  if (textBox) line -= textBox->PageUp();
  if (line < 0) line = 0;
  Redraw();
  return line;
}

int KrTextWidget::PageDown() {
  if (textBox) line += textBox->PageDown();
  const int count = GetLineCount();
  if (line > count - 1) line = count > 0 ? count - 1 : 0;
  Redraw();
  return line;
}

// Line takes the text box's reported line, and the cursor goes to the top visible row.
int KrTextWidget::ScrollLineUp() {
  if (!textBox) return line;
  line = textBox->ScrollUp();
  row = 0;
  Redraw();
  return line;
}

int KrTextWidget::ScrollLineDown() {
  if (!textBox) return line;
  line = textBox->ScrollDown();
  row = 0;
  Redraw();
  return line;
}
