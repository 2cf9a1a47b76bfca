#include "sprite/KrColor.h"

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads up to two hex digits starting at *text; moves *text past the pair's
// two characters but never past the terminating zero.
uint8_t ReadHexPair(const char** text) {
  int value = 0;
  bool stopped = false;
  for (int i = 0; i < 2; ++i) {
    const char c = **text;
    if (c == 0) break;
    ++*text;
    const int digit = HexDigitValue(c);
    if (digit < 0) stopped = true;
    if (!stopped) value = value * 16 + digit;
  }
  return uint8_t(value);
}

}  // namespace

void KrColorFromHex(KrColor* out, const char* text) {
  out->FromU32(0);
  if (!text) return;
  if (*text == '#') ++text;
  out->red = ReadHexPair(&text);
  out->green = ReadHexPair(&text);
  out->blue = ReadHexPair(&text);
  if (*text) out->alpha = ReadHexPair(&text);
}
