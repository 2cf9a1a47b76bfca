// KrTextWidget: a rectangle showing one or more lines of text, and, when
// editable, a text field the player types into. The text lives in a
// KrTextBox; around it the widget adds an optional filled plate, an optional
// sunken one-pixel bevel and, when editable, a two-pixel cursor in the
// style's highlight colour.
//
// The cursor is a line of the text box and a column counted from the first
// shown character (the horizontal scroll, shared by every line); row is the
// cursor line's place among the visible rows. An editable widget joins the
// input router when the tree attaches it.
//
// Events reported to listeners (kind: data, p3):
//   1   Return pressed          0, the SDL event
//   3   focus gained            0, 0
//   100 a character was typed   the key symbol, the SDL event
//   101 the cursor changed line 0, 0
//   102 right button pressed    screen x, screen y
#ifndef TVK_SPRITE_KRTEXTWIDGET_H
#define TVK_SPRITE_KRTEXTWIDGET_H

#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"
#include "sprite/KrColor.h"
#include "sprite/KrWidget.h"

class KrBevelElement;
class KrBox;
class KrBoxResource;
class KrFontResource;
class KrTextBox;

class KrTextWidget : public KrWidget {
 public:
  enum EventKind {
    kReturnPressed = 1,
    kFocusGained = 3,
    kCharacterTyped = 100,
    kLineChanged = 101,
    kRightButton = 102
  };

  // A colour of 0 becomes opaque black. Without userData (no owning actor)
  // the widget swallows Ctrl with c, v, x, z, y and r while it has the
  // focus.
  KrTextWidget(KrFontResource* font, int width, int height, int alignment,
               void* userData, bool multiLine, bool editable, bool border,
               bool plate, bool focusAtStart, KrColor baseColour,
               KrColor highlightColour, KrColor plateColour,
               KrWidgetStyle style);
  // Without user data: font from the style, left aligned, plate in the
  // style's base colour.
  KrTextWidget(int width, int height, bool border, bool plate, bool editable,
               const KrWidgetStyle& style, bool multiLine);
  ~KrTextWidget() override;

  // Builds the holder, plate, text box, bevel and cursor, and joins the
  // router when editable.
  void OnAttach() override;
  bool IsTextInput() override { return true; }
  void OnMouseOver(bool buttonDown, bool entered) override;
  void OnMouseMove(bool buttonDown, int x, int y) override;
  void OnMouseButton(int kind, int x, int y) override;
  bool CanTakeFocus() override { return editable != 0; }
  void OnFocus(bool gained) override;
  bool OnKey(const SDL_Event* ev) override;

  int GetLineCount() const;
  // out = line i; unchanged when there is no such line.
  void GetLine(tvkString& out, int i) const;
  void SetLine(const tvkString& text, int i);
  // Places the cursor and shows it while the widget has the focus.
  void Redraw();
  void SetEditable(bool on);
  // Stops every reaction to input and leaves the router.
  void Deactivate();
  int GetVisibleLineCount() const;
  void CursorUp();
  void CursorDown();
  int PageUp();
  int PageDown();
  int ScrollLineUp();
  int ScrollLineDown();
  void CreateCursor();

  int Width() const { return width; }
  int Height() const { return height; }
  int Line() const { return line; }
  int Row() const { return row; }
  int Column() const { return column; }
  int ScrollX() const { return scrollX; }
  bool HasFocus() const { return hasFocus != 0; }
  bool IsEditable() const { return editable != 0; }
  bool IsActive() const { return active != 0; }
  bool IsMultiLine() const { return multiLine != 0; }
  int SelectionAnchor() const { return selectionAnchor; }
  const KrColor& PlateColour() const { return plateColour; }
  KrImNode* Holder() const { return holder; }
  KrTextBox* TextBox() const { return textBox; }
  KrBox* PlateBox() const { return plateBox; }
  KrBox* CursorBox() const { return cursorBox; }
  KrBevelElement* Bevel() const { return bevel; }

 private:
  typedef GlGrowArray<unsigned short> Codes;

  void Init(int width, int height, int alignment, void* userData,
            bool multiLine, bool editable, bool border, bool plate,
            bool focusAtStart, KrColor plateColour);
  // The owner of the widget's parent node may take input now.
  bool InputAllowed() const;
  // Characters of the cursor line shown in the box from the horizontal
  // scroll on.
  int ShownChars() const;
  void ScrollTo(int h);
  // Column of the shown character boundary nearest to x.
  int ColumnAtClick(int x) const;
  int ColumnAtDrag(int x) const;
  int TextWidthFrom(int first, int count) const;
  void MoveToRow(int newRow);
  // Key actions.
  void Backspace(Codes* cur);
  void DeleteForward(Codes* cur, int visible0);
  void CursorLeft();
  void CursorRight();
  void End();
  void Type(Codes* cur, unsigned short c, const SDL_Event* ev);
  void ReindentClosingBrace(Codes* cur);
  void SplitLine(int pos);
  void SetCursorLine(const Codes& cur);
  // Moves every line after the cursor line up one; the last becomes "".
  void CloseUpAfterCursorLine();

  int width, height;
  uint8_t border;
  uint8_t plate;
  uint8_t editable;
  int column;
  int scrollX;
  uint32_t lastClickTime;
  KrImNode* holder;
  KrBevelElement* bevel;
  KrBoxResource* plateResource;
  KrBoxResource* cursorResource;
  KrBox* plateBox;
  KrBox* cursorBox;
  KrTextBox* textBox;
  uint8_t hasFocus;
  int reportedLine;
  int line;
  int row;
  uint8_t multiLine;
  int selectionAnchor;
  uint8_t active;
  int alignment;
  KrColor plateColour;
};

#endif
