// KrColorFromHex over arbitrary text: it must never read past the text's
// terminating zero, and a text made only of hex digits must round-trip.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "sprite/KrColor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading past the zero is caught.
  char* text = static_cast<char*>(malloc(size + 1));
  if (!text) return 0;
  memcpy(text, data, size);
  text[size] = 0;
  KrColor colour;
  KrColorFromHex(&colour, text);

  const size_t length = strlen(text);
  if (length == 8 && strspn(text, "0123456789abcdefABCDEF") == 8) {
    const unsigned long value = strtoul(text, 0, 16);
    const uint32_t expected = uint32_t(((value >> 8) & 0xFFFFFF) | ((value & 0xFF) << 24));
    if (colour.ToU32() != expected) abort();
  }
  free(text);
  return 0;
}
