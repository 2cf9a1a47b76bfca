// Text: least version until actor text exists.
#include "actors/Text.h"

Text::Text() {}
Text::~Text() {}
int Text::GetWidth() const { return 0; }
int Text::GetHeight() const { return 0; }
tvkString Text::GetString() const { return shown; }
void Text::SetString(const tvkString& text) { shown = text; }
bool Text::TakesInput() const { return false; }
