// Names of Action records in games written before stored strings became the
// stream strings (version 15): the rest of such a stream has zero-terminated
// names, but an Action's name is a stored string (LE16 count, then the
// bytes; not scrambled below version 16) at every version. The streams are
// laid byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "actors/Action.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::Bytes;
using fixture::ByteWriter;

// "hero" and "tick" as stored strings of the old narrow layout, unscrambled.
const Bytes kStoredHero = {0x04, 0x00, 'h', 'e', 'r', 'o'};
const Bytes kStoredTick = {0x04, 0x00, 't', 'i', 'c', 'k'};

// Count 1, record size 2, one raw all-zero record (a Draw Actor record), and
// the trailing byte.
const Bytes kOneRecordBody = {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00};

// 321 x 240 windowed, 30 fps, 22050 Hz stereo, 8 channels, a byte, the
// grid (shown, snap, 16 x 16).
const Bytes kProperties = {0x41, 0x01, 0xF0, 0x00, 0x00, 0x1E, 0x00, 0x22, 0x56, 0x01,
                           0x08, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x10, 0x00};

class OldGameStrings : public GameStreamFixture {
 protected:
  void TearDown() override {
    Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
      if (action->GetReferenceCount() == 0) delete action;
    });
    GameStreamFixture::TearDown();
  }

  void ExpectHeroAction(Action* hero) {
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->GetName() == "hero");
    EXPECT_EQ(hero->GetRecordCount(), 1);
    EXPECT_TRUE(hero->HasDrawActor(false));
  }
};

TEST_F(OldGameStrings, Version12ReadsTheActionNameAsAStoredString) {
  ByteWriter out;
  out.LE32(12).LE32(0x01000000);
  // Action index: "hero" (zero-terminated, a stream string) at the offset
  // patched below.
  out.LE32(1).ZeroTerminated("hero");
  size_t offsetAt = out.Size();
  out.LE32(0);
  out.LE32(0).LE32(0).LE32(0);  // path and script indexes, actor states
  out.LE16(0);                  // actor variables
  out.LE32(0);                  // regions
  out.LE16(0);                  // variables
  // One timer: stored name, interval 250, minimum 0, repeat 3, type 1.
  out.LE16(1).Raw(kStoredTick).LE32(250).LE32(0).LE32(3).LE32(1);
  out.Raw(kProperties).LE16(0).LE16(0);  // texts 1 and 2: empty stored strings
  uint32_t actionOffset = uint32_t(out.Size());
  out.Raw(kStoredHero).Raw(kOneRecordBody);
  Bytes stream = out.Data();
  for (int i = 0; i < 4; ++i) stream[offsetAt + size_t(i)] = uint8_t(actionOffset >> (8 * i));

  ASSERT_TRUE(Load(stream)) << SdlError();
  const stTimerDefinition* tick = controller->GetTimerDefinition(tvkString("tick"));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->interval, 250u);
  EXPECT_EQ(tick->repeatCount, 3);
  ExpectHeroAction(Action::LoadByName(tvkString("hero")));
}

TEST_F(OldGameStrings, Version8ReadsTheActionListThenTheTimers) {
  ByteWriter out;
  out.LE32(8);
  out.LE16(0).LE16(0).LE16(0);  // paths, scripts, variables
  out.LE16(1).Raw(kStoredHero).Raw(kOneRecordBody).U8(0);  // the action list
  out.LE16(1).Raw(kStoredTick).LE16(250);                  // the timer list
  out.LE16(0);                                             // actors
  out.Raw(kProperties).LE16(0).LE16(0).U8(0);              // texts, a byte

  ASSERT_TRUE(Load(out.Data())) << SdlError();
  const stTimerDefinition* tick = controller->GetTimerDefinition(tvkString("tick"));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->interval, 250u);
  EXPECT_EQ(tick->repeatCount, -10);
  Action** hero = Action::GetActionMap().Find(tvkString("hero"));
  ASSERT_NE(hero, nullptr);
  ExpectHeroAction(*hero);
  EXPECT_EQ(controller->width, 321);
}

}  // namespace
