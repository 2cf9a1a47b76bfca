// Actor: making, installing and changing the actor's text.
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/Text.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"

namespace {

// Strings longer than this are not mirrored into the text variable, and the field keeps its old
// contents.
const int kMaxCopiedText = 255;

// The copy is cut to kTextSize - 1 bytes and zero-terminated; nothing is written without a block
// or a Text.
void CopyIntoTextVariable(stActorVars* vars, Text* text, const tvkString& s) {
  if (!vars || !text || s.length > kMaxCopiedText) return;
  tvkString narrow = s;
  const char* chars = narrow.GetCharBuf();
  strncpy(vars->text, chars ? chars : "", stActorVars::kTextSize - 1);
  vars->text[stActorVars::kTextSize - 1] = 0;
}

}  // namespace

Text* Actor::CreateText(const tvkString& string, int x, int y, int alignment, int red, int green,
                        int blue, const tvkString& fontName, int firstChar, int charCount,
                        bool editable, bool border, bool background, bool option4,
                        uint32_t colour1, uint32_t colour2, uint32_t backgroundColour) {
  Text* made = new Text(string, x, y, alignment, this, red, green, blue, fontName, firstChar,
                        charCount, editable, border, background, option4, colour1, colour2,
                        backgroundColour);
  // A Text left without a widget is deleted and the caller gets null, so only Texts with a widget
  // join the list.
  if (!made->HasWidget()) {
    delete made;
    return 0;
  }
  texts.PushBack(made);
  return made;
}

void Actor::SetText(Text* newText) {
  // The old Text leaves the list and is deleted before the new one is stored. With no old Text,
  // textDigits takes the new string's length if it was still 0, and ApplyText later passes it when
  // making a string from a number.
  if (text) {
    Text* old = text;
    texts.Remove(old);
    text = 0;
    delete old;
  } else if (newText && textDigits == 0) {
    textDigits = newText->GetString(-1).length;
  }
  if (!newText) {
    // The animation comes back: the first of the actor's own after the
    // built-in "icon" and "text", or "icon" when it has none.
    collisionEnabled = 1;
    int position = GetAnimationCount() > 0 ? 2 : 0;
    tvkString name = GetAnimationName(position, 0);
    // An empty name leaves the current animation as it is.
    if (name.length > 0) SetAnimation(name, false);
    textDigits = 0;
  } else {
    // A text actor takes no collisions, and the area of its old picture is invalidated before the
    // switch to the "text" animation.
    collisionEnabled = 0;
    if (KrStage* stage = ActorServices::Stage()) stage->InvalidateRect(GetImage()->Bounds(0), 0);
    SetAnimation(tvkString("text"), false);
  }
  text = newText;
  // The variable is seeded only while it is empty, so text a script already set is kept.
  if (text && vars && vars->text[0] == 0) CopyIntoTextVariable(vars, text, text->GetString(-1));
}

void Actor::SetTextString(const tvkString& newText) {
  if (Text* current = text) {
    KrBounds wanted = current->GetTextBounds(newText);
    KrBounds now = current->GetTextBounds(current->GetString(-1));
    // Only the right and bottom edges are compared; when they match, the widget stays and just
    // takes the new string.
    if (wanted.xmax != now.xmax || wanted.ymax != now.ymax) {
      // Another size needs another widget; the old Text still holds the
      // font, so the new one finds it.
      Text* replacement =
          CreateText(newText, 0, 0, 3, 255, 255, 255, current->FontName(), current->FirstChar(),
                     current->CharCount(), current->TakesInput(), current->HasBorder(),
                     current->HasBackground(), false, current->Colour1(), current->Colour2(),
                     current->BackgroundColour());
      // Without a replacement the current Text stays and takes the string anyway.
      if (replacement) SetText(replacement);
    }
    text->SetString(newText);
    CopyIntoTextVariable(vars, text, newText);
  }
  textChangePending = 0;
}

void Actor::DeleteTexts() {
  bool currentListed = false;
  while (!texts.Empty()) {
    Text* each = static_cast<Text*>(texts.Front());
    texts.PopFront();
    // The current Text is noted when it is listed, so the check below does not delete it a second
    // time.
    currentListed = currentListed || each == text;
    delete each;
  }
  if (text && !currentListed) delete text;
  text = 0;
}
