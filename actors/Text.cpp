// Text: least version until actor text exists.
#include "actors/Text.h"

Text::Text() {}
Text::~Text() {}
int Text::GetWidth() const { return 0; }
int Text::GetHeight() const { return 0; }
tvkString Text::GetString() const { return tvkString(); }
void Text::SetString(const tvkString&) {}
bool Text::TakesInput() const { return false; }
