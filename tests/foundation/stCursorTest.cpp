// Cursor records as the game stream stores them.
#include "foundation/stCursor.h"

#include <gtest/gtest.h>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "tests/fixture/StoredStringWriter.h"

namespace {

// After the stored name, the record holds four 16-bit little-endian fields (8 bytes) and then the
// bytes 1, 0xEE and 0x42.
TEST(CursorRecord, ReadsEveryFieldAndDropsTheLastByte) {
  // The file version and string scrambling are process-wide settings, so they are saved here and
  // restored at the end for the tests that run after this one.
  uint32_t savedVersion = GetGameFileVersion();
  bool savedScrambled = AreStringsScrambled();
  SetGameFileVersion(30);
  SetStringsScrambled(true);
  fixture::ByteWriter out;
  fixture::WriteStoredString(out, "arrow.png");
  out.LE16(4).LE16(2).LE16(0x0107).LE16(9).U8(1).U8(0xEE).U8(0x42);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  stCursor cursor;
  EXPECT_TRUE(cursor.Read(stream));
  EXPECT_TRUE(cursor.imageName == tvkString("arrow.png"));
  EXPECT_EQ(cursor.framesAcross, 4);
  EXPECT_EQ(cursor.framesDown, 2);
  EXPECT_EQ(cursor.hotSpotX, 0x0107);
  EXPECT_EQ(cursor.hotSpotY, 9);
  EXPECT_EQ(cursor.animate, 1);
  EXPECT_EQ(tvkRWgetc(stream), -1);  // read-only stream: check the position instead
  // Read consumes the name, the eight bytes of 16-bit fields, the animate byte and 0xEE, and stops
  // short of the final 0x42.
  EXPECT_EQ(tvkRWtell(stream), int(out.Size()) - 1);
  tvkRWclose(stream);
  // The value of cut runs from 0 to Size-2, so each stream ends before the last byte Read needs,
  // and every such Read must fail.
  for (size_t cut = 0; cut + 1 < out.Size(); ++cut) {
    tvkRWops* shortStream = tvkRWFromConstMem(out.Data().data(), int(cut));
    stCursor partial;
    EXPECT_FALSE(partial.Read(shortStream)) << cut;
    tvkRWclose(shortStream);
  }
  SetGameFileVersion(savedVersion);
  SetStringsScrambled(savedScrambled);
}

}  // namespace
