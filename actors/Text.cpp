// Text: an actor's text widget, its measurement and its string rules.
#include "actors/Text.h"

#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorServices.h"
#include "sprite/KrColor.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrTextWidget.h"
#include "sprite/KrTint.h"
#include "sprite/KrWidgetStyle.h"

namespace {

// The host's font lookup wins whenever a host exists, even when it finds nothing; the vault is
// asked only without a host, and 0 comes back when neither is there.
KrFontResource* FindFont(const tvkString& name) {
  if (ActorHost* game = TheActorHost()) return game->GetFontResource(name);
  KrResourceVault* vault = ActorServices::Vault();
  return vault ? vault->GetFont(name) : 0;
}

// The pieces of a text between line feeds (a text ending in a line feed
// has an empty last piece).
GlGrowArray<tvkString> PiecesOf(const tvkString& s) {
  GlGrowArray<tvkString> pieces;
  int start = 0;
  for (;;) {
    // Each search starts just past the previous line feed, so "a\nb" gives "a" and "b", and an
    // empty string gives one empty piece.
    int feed = s.Find('\n', start);
    if (feed < 0) {
      pieces.PushBack(s.SubString(start, s.length - start));
      return pieces;
    }
    pieces.PushBack(s.SubString(start, feed - start));
    start = feed + 1;
  }
}

// The line count is this plus one, so "a\nb\n" has two feeds and counts as three lines.
int LineFeeds(const tvkString& s) {
  int count = 0;
  for (int i = 0; i < s.length; ++i) count += s.GetCharAt(i) == '\n';
  return count;
}

// What an input field is laid out with: every character but a line feed
// as "O".
tvkString InputLayoutOf(const tvkString& s) {
  tvkString layout;
  for (int i = 0; i < s.length; ++i) layout.Append(s.GetCharAt(i) == '\n' ? '\n' : 'O');
  return layout;
}

// An empty string counts as blank; only space, tab, carriage return and line feed are passed over.
bool IsBlankText(const tvkString& s) {
  for (int i = 0; i < s.length; ++i) {
    unsigned short c = s.GetCharAt(i);
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

KrColor ColourOf(uint32_t word) {
  KrColor colour;
  colour.FromU32(word);
  return colour;
}

}  // namespace

Text::Text(const tvkString& initialText, int x, int y, int alignment, Actor* owner, int red,
           int green, int blue, const tvkString& fontNameIn, int first, int count,
           bool isEditable, bool hasBorder, bool hasBackground, bool optionFour, uint32_t c1,
           uint32_t c2, uint32_t backgroundIn)
    : font(0), widget(0), widgetId(-1), inTree(0), fontName(fontNameIn), text(initialText),
      firstChar(first), charCount(count), editable(isEditable), border(hasBorder),
      background(hasBackground), option4(optionFour), colour1(c1), colour2(c2),
      backgroundColour(backgroundIn) {
  // Without a font nothing else is made: no widget and no font use counted, and every
  // widget-dependent method then returns early or 0.
  font = FindFont(fontName);
  if (!font) return;
  CreateWidget(owner, x, y, alignment, red, green, blue);
  ActorServices::AcquireResource(font);
  if (owner && ActorServices::InGame()) {
    if (KrNodeTree* tree = ActorServices::Tree()) tree->UpdateNodeBounds(owner->GetImage());
  }
}

void Text::CreateWidget(Actor* owner, int x, int y, int alignment, int red, int green, int blue) {
  // An editable text is measured as "O" glyphs in the same line shape, so its width follows its
  // character count rather than the glyphs it starts with.
  tvkString layout = editable ? InputLayoutOf(text) : text;
  int lines = 1 + LineFeeds(layout);
  int width = 0, height = 0;
  if (lines == 1) {
    width = font->TextWidth(layout.GetCharBuf());
  } else {
    MeasureText(layout, fontName, &width, &height);
  }
  // The height is always the font's line height times the line count; for several lines
  // MeasureText supplies only the width.
  height = font->GetLineHeight() * lines;
  // An editable text without a background has the given background word replaced with this fixed
  // one, and BackgroundColour() reports the replaced value afterwards.
  if (editable && !background) backgroundColour = 0x01000000u;
  int widgetAlignment = alignment == 1 || alignment == 2 ? alignment : 0;
  widget = new KrTextWidget(font, width, height, widgetAlignment, owner, lines > 1,
                            editable != 0, border != 0, background != 0, option4 != 0,
                            ColourOf(colour1), ColourOf(colour2), ColourOf(backgroundColour),
                            KrWidgetStyle());
  SetColor(red, green, blue);
  // Centring uses the measured width: an owner 100 wide and a text 40 wide give x = 30; without an
  // owner the result is -20.
  if (x == -2) x = ((owner ? owner->GetWidth() : 0) - width) / 2;
  // Only one line height is centred, whatever the line count: an owner 50 high and a 16-pixel line
  // give y = 17.
  if (y == -2) y = ((owner ? owner->GetHeight() : 0) - font->GetLineHeight()) / 2;
  // A counter, not the widget's address, names the node: ids are ints and
  // addresses are wider.
  widgetId = ActorServices::NextNodeId();
  widget->ChangeId(widgetId);
  if (KrNodeTree* tree = ActorServices::Tree()) {
    KrImNode* under = owner ? owner->GetImage() : 0;
    // An owner image the tree does not hold is not used as parent; the widget is inserted with a
    // null parent instead.
    if (under && !tree->Contains(under)) under = 0;
    tree->Insert(under, widget);
    // Marks the tree as holder of the widget, which tells the destructor not to delete it
    // directly.
    inTree = 1;
  }
  widget->SetPosition(FixedPoint(x), FixedPoint(y));
  // A blank editable text in play or standalone keeps the widget's lines as created instead of
  // being handed the blank string.
  bool startsEmpty = editable && IsBlankText(text) &&
                     (ActorServices::InGame() || ActorServices::Standalone());
  if (!startsEmpty) SetString(text);
}

Text::~Text() {
  if (font) {
    KrResourceVault* vault = ActorServices::Vault();
    // The release happens only while the vault still holds the font; the constructor acquired it
    // only when a font was found.
    if (vault && vault->Contains(font)) ActorServices::ReleaseResource(font);
  }
  // A widget never inserted is ours alone; an inserted one goes only while
  // the tree still holds it (it may have gone with its owner's visual).
  KrNodeTree* tree = ActorServices::Tree();
  // An inserted widget that the tree no longer maps from its id is neither destroyed nor deleted
  // here.
  if (widget && tree && tree->NodeById(widgetId) == widget)
    tree->Destroy(widget);
  else if (widget && !inTree)
    delete widget;
}

void Text::SetString(const tvkString& s) {
  if (!widget) return;
  if (s.length == 0) {
    // Every line is blanked here, because the piece loop below would leave lines beyond the first
    // untouched.
    for (int i = 0, n = widget->GetLineCount(); i < n; ++i) widget->SetLine(tvkString(""), i);
    return;
  }
  GlGrowArray<tvkString> pieces = PiecesOf(s);
  for (int i = 0; i < pieces.Count(); ++i) {
    bool last = i == pieces.Count() - 1;
    if (last && pieces[i].length == 0) break;
    widget->SetLine(pieces[i], i);
  }
}

tvkString Text::GetString(int line) const {
  if (!widget) return tvkString("");
  int count = widget->GetLineCount();
  if (line != -1) {
    tvkString one("");
    // A line out of range yields "" rather than an error.
    if (line >= 0 && line < count) widget->GetLine(one, line);
    return one;
  }
  tvkString all("");
  for (int i = 0; i < count; ++i) {
    tvkString piece("");
    widget->GetLine(piece, i);
    // Editable lines keep their trailing blanks as they were typed.
    if (!editable) piece.TrimRight();
    all += piece;
    all.Append('\n');
  }
  while (all.length > 1 && all.GetCharAt(all.length - 1) == '\n') all.SetLength(all.length - 1);
  if (all.length == 1 && all.GetCharAt(0) == '\n') return tvkString("");
  return all;
}

KrBounds Text::GetTextBounds(const tvkString& s) const { return GetTextBounds(s, fontName); }

KrBounds Text::GetTextBounds(const tvkString& s, const tvkString& name) {
  int width = 0, height = 0;
  MeasureText(s, name, &width, &height);
  KrBounds bounds;
  bounds.xmin = 0;
  bounds.ymin = 0;
  bounds.xmax = width;
  bounds.ymax = height;
  return bounds;
}

void Text::MeasureText(const tvkString& s, const tvkString& name, int* width, int* height) {
  *width = 0;
  *height = 0;
  KrFontResource* measuring = FindFont(name);
  if (!measuring) return;
  // Measuring works on a narrowed copy, so the caller's string is left unchanged.
  tvkString narrow = s;
  narrow.Narrow();
  GlGrowArray<tvkString> pieces = PiecesOf(narrow);
  for (int i = 0; i < pieces.Count(); ++i) {
    int w = measuring->TextWidth(pieces[i].GetCharBuf());
    if (w > *width) *width = w;
  }
  *height = measuring->GetLineHeight() * pieces.Count();
}

int Text::GetWidth() const { return widget ? widget->Width() : 0; }
int Text::GetHeight() const { return widget ? widget->Height() : 0; }
int Text::GetX() const { return widget ? widget->X() : 0; }
int Text::GetY() const { return widget ? widget->Y() : 0; }
int Text::GetRight() const { return widget ? widget->X() + widget->Width() : 0; }
int Text::GetBottom() const { return widget ? widget->Y() + widget->Height() : 0; }

void Text::SetColor(int red, int green, int blue) {
  if (!widget) return;
  KrTint tint;
  // Each channel is masked to 0–255, so a red of 300 becomes 44.
  tint.Set(red & 0xff, 0, green & 0xff, 0, blue & 0xff, 0, 255);
  widget->SetTint(tint, -1);
}
