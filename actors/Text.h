// Text: a text an actor shows instead of its animation, or an input field.
// It is a KrTextWidget placed under the owner's visual and laid out with a
// bitmap font taken from the resource vault by name; every Text holding
// the font counts as one of its users.
//
// A Text whose font was not found has no widget: it shows nothing and
// measures 0 by 0, and Actor::CreateText does not keep it.
#ifndef TVK_ACTORS_TEXT_H
#define TVK_ACTORS_TEXT_H

#include <cstdint>

#include "foundation/tvkString.h"
#include "sprite/KrBounds.h"

class Actor;
class KrFontResource;
class KrTextWidget;

class Text {
 public:
  // x or y of -2 centres the text on the owner (y: one line). Alignment 1
  // and 2 reach the widget as they are, anything else as 0. An editable
  // text is laid out as wide as its string in "O" glyphs; one whose string
  // is blank starts empty in play.
  Text(const tvkString& text, int x, int y, int alignment, Actor* owner, int red, int green,
       int blue, const tvkString& fontName, int firstChar, int charCount, bool editable,
       bool border, bool background, bool option4, uint32_t colour1, uint32_t colour2,
       uint32_t backgroundColour);
  // Gives the font back and destroys the widget unless it already went
  // with its owner's visual.
  virtual ~Text();

  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Line i of the string goes to widget line i; a last empty piece is not
  // set, and widget lines beyond the pieces keep their contents. An empty
  // string empties every line.
  void SetString(const tvkString& text);
  // line -1: every line (trailing blanks trimmed unless editable) joined
  // with line feeds, trailing line feeds dropped. Otherwise that line as
  // it is, or "" for a line that does not exist.
  tvkString GetString(int line = -1) const;
  // (0, 0, width, height) of a text in this Text's font.
  KrBounds GetTextBounds(const tvkString& text) const;
  static KrBounds GetTextBounds(const tvkString& text, const tvkString& fontName);
  // The widest line and the line height times the lines; 0 by 0 for a
  // font the vault does not know.
  static void MeasureText(const tvkString& text, const tvkString& fontName, int* width,
                          int* height);

  int GetWidth() const;
  int GetHeight() const;
  int GetX() const;
  int GetY() const;
  int GetRight() const;
  int GetBottom() const;
  void SetColor(int red, int green, int blue);

  bool HasWidget() const { return widget != 0; }
  KrTextWidget* Widget() const { return widget; }
  KrFontResource* Font() const { return font; }
  // Whether the text is an input field.
  bool TakesInput() const { return editable != 0; }
  const tvkString& FontName() const { return fontName; }
  const tvkString& InitialText() const { return text; }
  int FirstChar() const { return firstChar; }
  int CharCount() const { return charCount; }
  bool HasBorder() const { return border != 0; }
  bool HasBackground() const { return background != 0; }
  bool Option4() const { return option4 != 0; }
  uint32_t Colour1() const { return colour1; }
  uint32_t Colour2() const { return colour2; }
  uint32_t BackgroundColour() const { return backgroundColour; }

 private:
  void CreateWidget(Actor* owner, int x, int y, int alignment, int red, int green, int blue);

  KrFontResource* font;
  KrTextWidget* widget;
  int widgetId;
  uint8_t inTree;
  tvkString fontName;
  tvkString text;
  int32_t firstChar;
  int32_t charCount;
  uint8_t editable;
  uint8_t border;
  uint8_t background;
  uint8_t option4;
  uint32_t colour1;
  uint32_t colour2;
  uint32_t backgroundColour;
};

#endif
