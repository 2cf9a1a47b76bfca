// KrTextWidget's key handling: cursor movement and the edits of the text.
#include "sprite/KrStage.h"
#include "sprite/KrTextBox.h"
#include "sprite/KrTextWidget.h"
#include "sprite/KrWidgetHooks.h"

namespace {

const uint32_t kShiftBits = KMOD_LSHIFT | KMOD_RSHIFT;
const unsigned short kSpace = ' ';
const unsigned short kOpenBrace = '{';
const unsigned short kCloseBrace = '}';
const unsigned short kNoText[1] = {0};
// Unicode values below this are control characters, not typed text.
const unsigned short kFirstPrintable = 32;

bool IsBlankOrEnd(unsigned short c) { return c == kSpace || c == 0; }

// Characters of a working copy, without its terminating 0.
int LengthOf(const GlGrowArray<unsigned short>& codes) {
  return codes.Count() - 1;
}

}  // namespace

bool KrTextWidget::OnKey(const SDL_Event* ev) {
  // A widget that takes no input still swallows the key, so that it does
  // not reach the widget's parents.
  if (!active || !editable || !InputAllowed()) return true;
  if (!KrStage::Engine() || !ev || ev->type != SDL_KEYDOWN || !textBox)
    return false;

  const int visible0 = ShownChars();
  const int lineBefore = line;
  Codes cur;
  const unsigned short* text = textBox->GetLineText(line);
  for (int i = 0; text[i]; ++i) cur.PushBack(text[i]);
  cur.PushBack(0);
  if (column > visible0) column = visible0;
  if (column < 0) column = 0;
  const int pos = column + scrollX;

  bool navigation = true;
  switch (ev->key.keysym.sym) {
    case SDLK_BACKSPACE:
      Backspace(&cur);
      navigation = false;
      break;
    case SDLK_DELETE:
      DeleteForward(&cur, visible0);
      navigation = false;
      break;
    case SDLK_LEFT:
      CursorLeft();
      break;
    case SDLK_RIGHT:
      CursorRight();
      break;
    case SDLK_UP:
      if (!multiLine) return false;
      CursorUp();
      break;
    case SDLK_DOWN:
      if (!multiLine) return false;
      CursorDown();
      break;
    case SDLK_PAGEUP:
      if (!multiLine) return false;
      PageUp();
      break;
    case SDLK_PAGEDOWN:
      if (!multiLine) return false;
      PageDown();
      break;
    case SDLK_HOME:
      column = 0;
      ScrollTo(0);
      break;
    case SDLK_END:
      End();
      break;
    case SDLK_RETURN:
      navigation = false;
      FireEvent(kReturnPressed, 0, intptr_t(ev), 0, 0);
      if (multiLine) SplitLine(pos);
      break;
    default: {
      const unsigned short typed = ev->key.keysym.unicode;
      if (typed < kFirstPrintable) return false;
      navigation = false;
      Type(&cur, typed, ev);
      break;
    }
  }
  Redraw();
  if (navigation) {
    if (ev->key.keysym.mod & kShiftBits) {
      if (selectionAnchor == -1) selectionAnchor = lineBefore;
    } else {
      selectionAnchor = -1;
    }
  }
  return true;
}

void KrTextWidget::SetCursorLine(const Codes& cur) {
  textBox->SetLineText(cur.Items(), line);
}

// An emptied line is taken out: the lines below move up over it. The test is
// on the characters left, not on how many fit the box, so that a line whose
// first glyph is wider than the box is not lost.
void KrTextWidget::CloseUpAfterCursorLine() {
  const int last = textBox->LineCount() - 1;
  for (int i = line; i < last; ++i)
    textBox->SetLineText(textBox->GetLineText(i + 1), i);
  if (last >= 0) textBox->SetLineText(kNoText, last);
}

void KrTextWidget::Backspace(Codes* cur) {
  if (scrollX > 0 && column == 0) {
    // The character just left of the view goes, and the view follows.
    const int at = scrollX - 1;
    if (at < LengthOf(*cur)) {
      cur->RemoveAt(at);
      SetCursorLine(*cur);
    }
    ScrollTo(scrollX - 1);
  }
  if (column > 0) {
    const int at = scrollX + column - 1;
    if (at < LengthOf(*cur)) {
      cur->RemoveAt(at);
      SetCursorLine(*cur);
    }
    --column;
  }
  if (textBox->GetLineLength(line) == 0) {
    ScrollTo(0);
    CloseUpAfterCursorLine();
  }
}

void KrTextWidget::DeleteForward(Codes* cur, int visible0) {
  if (column < visible0) {
    const int at = scrollX + column;
    if (at < LengthOf(*cur)) {
      cur->RemoveAt(at);
      SetCursorLine(*cur);
    }
  }
  if (textBox->GetLineLength(line) == 0) CloseUpAfterCursorLine();
}

void KrTextWidget::CursorLeft() {
  if (scrollX > 0 && column == 0)
    ScrollTo(scrollX - 1);
  else if (column > 0)
    --column;
}

void KrTextWidget::CursorRight() {
  const int v = ShownChars();
  if (column <= v - 1)
    ++column;
  else if (scrollX < textBox->GetLineLength(line) - v)
    ScrollTo(scrollX + 1);
}

// After the last character, with the view scrolled so that the line's end
// shows.
void KrTextWidget::End() {
  const int visible = textBox->GetVisibleChars(line);
  ScrollTo(textBox->GetLineLength(line) - visible);
  column = visible;
}

void KrTextWidget::Type(Codes* cur, unsigned short c, const SDL_Event* ev) {
  // The view may be scrolled past the end of a short line; the character
  // then goes at the line's end, never after its terminating 0.
  int at = scrollX + column;
  if (at > LengthOf(*cur)) at = LengthOf(*cur);
  cur->Insert(c, at);
  if (c == kCloseBrace) ReindentClosingBrace(cur);
  SetCursorLine(*cur);
  ++column;
  if (column > ShownChars()) ScrollTo(scrollX + 1);
  // The handheld never indents after '{'; the question stays where the
  // desktop's script editor asks it.
  if (c == kOpenBrace) CurrentWidgetHooks().TextAutoIndentEnabled();
  FireEvent(kCharacterTyped, ev->key.keysym.sym, intptr_t(ev), 0, 0);
}

// A line that starts with '}' moves under the '{' it closes.
void KrTextWidget::ReindentClosingBrace(Codes* cur) {
  int last = LengthOf(*cur) - 1;
  while (last >= 0 && IsBlankOrEnd((*cur)[last])) --last;
  cur->SetCount(last + 1);
  cur->PushBack(0);
  int first = 0;
  while (first <= last && IsBlankOrEnd((*cur)[first])) ++first;
  if (first > last || (*cur)[first] != kCloseBrace) return;

  int depth = 0;
  int match = -1;
  for (int i = line - 1; i >= 0 && match < 0; --i) {
    const unsigned short* above = textBox->GetLineText(i);
    for (int k = 0; above[k] && match < 0; ++k) {
      if (above[k] == kCloseBrace)
        ++depth;
      else if (above[k] == kOpenBrace && depth > 0)
        --depth;
      else if (above[k] == kOpenBrace)
        match = k;
    }
  }
  if (match < 0) return;
  Codes indented;
  for (int k = 0; k < match; ++k) indented.PushBack(kSpace);
  for (int k = first; k <= last; ++k) indented.PushBack((*cur)[k]);
  indented.PushBack(0);
  *cur = indented;
  column = LengthOf(*cur) - scrollX - 1;
  if (column < 0) column = 0;
}

// Return in a multi-line widget: the text after the cursor becomes a new
// line below it. When the cursor was on the last line, a line is added
// first, whether or not the view must scroll, so the moved text always has
// a line to go to.
void KrTextWidget::SplitLine(int pos) {
  const unsigned short* text = textBox->GetLineText(line);
  const int length = textBox->GetLineLength(line);
  if (pos > length) pos = length;
  if (pos < 0) pos = 0;
  Codes left, right;
  for (int k = 0; k < pos; ++k) left.PushBack(text[k]);
  for (int k = pos; k < length; ++k) right.PushBack(text[k]);
  left.PushBack(0);
  right.PushBack(0);
  SetCursorLine(left);

  column = 0;
  ScrollTo(0);
  ++line;
  ++row;
  if (line >= textBox->LineCount())
    textBox->SetLineText(kNoText, textBox->LineCount());
  const int rows = textBox->VisibleRows();
  if (row >= rows) {
    row = rows > 0 ? rows - 1 : 0;
    textBox->ScrollDown();
  }

  const int last = textBox->LineCount() - 1;
  textBox->SetLineText(textBox->GetLineText(last), last + 1);
  for (int i = last; i >= line + 1; --i)
    textBox->SetLineText(textBox->GetLineText(i - 1), i);
  textBox->SetLineText(right.Items(), line);
}
