// Colours: byte order and hex parsing.
#include <gtest/gtest.h>

#include <string.h>

#include "sprite/KrColor.h"

namespace {

TEST(KrColor, BytesAreBlueGreenRedAlpha) {
  KrColor c;
  // FromU32 takes alpha from the top byte, then red, green and blue. The bytes in memory run the
  // other way, so a KrColor can be copied straight as 4 bytes.
  c.FromU32(0x80FF4020u);
  uint8_t bytes[4];
  memcpy(bytes, &c, 4);
  EXPECT_EQ(0x20, bytes[0]);
  EXPECT_EQ(0x40, bytes[1]);
  EXPECT_EQ(0xFF, bytes[2]);
  EXPECT_EQ(0x80, bytes[3]);
  EXPECT_EQ(0x80FF4020u, c.ToU32());
  EXPECT_EQ(4u, sizeof(KrColor));
}

TEST(KrColor, FromHex) {
  // Text after one optional '#' is read in fixed two-character pairs for red, green, blue and
  // alpha. A pair's value stops at its first non-hex character and a missing pair gives 0. For
  // "##112233", the pair "#1" gives red 0, then "12", "23" and "3" fill green, blue and alpha.
  struct Case {
    const char* text;
    int r, g, b, a;
  } cases[] = {
      {"#FF8000", 255, 128, 0, 0},
      {"FF800080", 255, 128, 0, 128},
      {"#ff800080", 255, 128, 0, 128},
      {"#0a0B0c", 10, 11, 12, 0},
      {"#FF80", 255, 128, 0, 0},   // missing pair is 0
      {"#F", 15, 0, 0, 0},         // short pair
      {"", 0, 0, 0, 0},
      {"#", 0, 0, 0, 0},
      {"1G2233", 1, 0x22, 0x33, 0},  // pair stops at a non-digit
      {"G12233", 0, 0x22, 0x33, 0},
      {"1122334", 0x11, 0x22, 0x33, 4},
      {"##112233", 0, 0x12, 0x23, 3},  // only one # is skipped
  };
  for (const Case& c : cases) {
    KrColor out;
    // The nonzero fill shows that every channel is written, even for empty text.
    out.FromU32(0xDEADBEEF);
    KrColorFromHex(&out, c.text);
    EXPECT_EQ(KrColor::Make(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)), out) << c.text;
  }
}

}  // namespace
