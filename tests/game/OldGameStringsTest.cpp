// Names of Action and actor records in games written before stored strings
// became the stream strings (version 15): the rest of such a stream has
// zero-terminated names, but the names of those records are stored strings
// (LE16 count, then the bytes; not scrambled below version 16) at every
// version. The streams are laid byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Action.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::Bytes;
using fixture::ByteWriter;

// "hero" and "tick" as stored strings of the old narrow layout, unscrambled.
const Bytes kStoredHero = {0x04, 0x00, 'h', 'e', 'r', 'o'};
const Bytes kStoredTick = {0x04, 0x00, 't', 'i', 'c', 'k'};
const Bytes kStoredAxis = {0x04, 0x00, 'A', 'x', 'i', 's'};
const Bytes kStoredEmpty = {0x00, 0x00};

// The actor "hero" at the root, a sprite (no kind word before version 14)
// without animations, at (-40, 300), depth 7, half opaque. Version 10 and
// on add the expected senders.
Bytes HeroActorRecord(uint32_t version) {
  ByteWriter out;
  out.Raw(kStoredHero).Raw(kStoredAxis);   // name, parent
  out.LE16(0);                             // animations
  out.U8(0).U8(0);                         // path directions
  out.LE32(0xFFFFFFD8u).LE32(0x0000012Cu); // origin -40, 300
  out.U8(0).U8(1).U8(1);                   // a byte, forward, create at start
  out.Raw(kStoredEmpty).LE16(0).LE16(0).LE16(0).LE16(0).U8(0).U8(0);  // cursor
  out.Raw(kStoredEmpty).Raw(kStoredEmpty); // x and y path names
  out.U8(0);                               // no text
  out.LE32(7).U8(0x80).U8(0);              // depth, opacity, no tile
  out.U8(0).LE32(0);                       // infinite mode, clone index
  if (version >= 10) out.LE32(3);          // expected senders
  out.U8(0);                               // the last byte
  return out.Data();
}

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

  void ExpectHeroActor(Actor* hero) {
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->GetName() == "hero");
    EXPECT_EQ(hero->GetParent(), controller->axis);  // "Axis": the root
    EXPECT_EQ(hero->originX, -40);
    EXPECT_EQ(hero->originY, 300);
    EXPECT_EQ(hero->GetImageX(), -40);
    EXPECT_EQ(hero->GetImageY(), 300);
    EXPECT_EQ(hero->depth, 7);
    EXPECT_NEAR(hero->transparency, (255 - 0x80) / 255.0, 1e-9);
    // The actor finds the Action filed under its name.
    ExpectHeroAction(hero->GetAction());
  }
};

TEST_F(OldGameStrings, Version12ReadsActionAndActorNamesAsStoredStrings) {
  ByteWriter out;
  out.LE32(12).LE32(0x01000000);
  // Action index: "hero" (zero-terminated, a stream string) at the offset
  // patched below.
  out.LE32(1).ZeroTerminated("hero");
  size_t offsetAt = out.Size();
  out.LE32(0);
  out.LE32(0).LE32(0);          // path and script indexes
  // Actor states: "hero.0" at the offset patched below.
  out.LE32(1).ZeroTerminated("hero.0");
  size_t actorOffsetAt = out.Size();
  out.LE32(0);
  out.LE16(0);                  // actor variables
  out.LE32(0);                  // regions
  out.LE16(0);                  // variables
  // One timer: stored name, interval 250, minimum 0, repeat 3, type 1.
  out.LE16(1).Raw(kStoredTick).LE32(250).LE32(0).LE32(3).LE32(1);
  out.Raw(kProperties).LE16(0).LE16(0);  // texts 1 and 2: empty stored strings
  uint32_t actionOffset = uint32_t(out.Size());
  out.Raw(kStoredHero).Raw(kOneRecordBody);
  uint32_t actorOffset = uint32_t(out.Size());
  out.Raw(HeroActorRecord(12));
  out.PatchLE32(offsetAt, actionOffset);
  out.PatchLE32(actorOffsetAt, actorOffset);
  Bytes stream = out.Data();

  ASSERT_TRUE(Load(stream)) << SdlError();
  const stTimerDefinition* tick = controller->GetTimerDefinition(tvkString("tick"));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->interval, 250u);
  EXPECT_EQ(tick->repeatCount, 3);
  ExpectHeroAction(Action::LoadByName(tvkString("hero")));
  // Read on demand from its offset: version 10 and on, the expected
  // senders come after the clone index.
  Actor* hero = Actor::LoadActorByName("hero", false);
  ASSERT_NE(hero, nullptr);
  ExpectHeroActor(hero);
  EXPECT_EQ(hero->expectedSenders, 3);
}

TEST_F(OldGameStrings, Version8ReadsTheActionListThenTheTimersThenTheActors) {
  ByteWriter out;
  out.LE32(8);
  out.LE16(0).LE16(0).LE16(0);  // paths, scripts, variables
  out.LE16(1).Raw(kStoredHero).Raw(kOneRecordBody).U8(0);  // the action list
  out.LE16(1).Raw(kStoredTick).LE16(250);                  // the timer list
  out.LE16(1).Raw(HeroActorRecord(8));                     // the actor list
  out.Raw(kProperties).LE16(0).LE16(0).U8(0);              // texts, a byte

  ASSERT_TRUE(Load(out.Data())) << SdlError();
  const stTimerDefinition* tick = controller->GetTimerDefinition(tvkString("tick"));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->interval, 250u);
  EXPECT_EQ(tick->repeatCount, -10);
  Action** hero = Action::GetActionMap().Find(tvkString("hero"));
  ASSERT_NE(hero, nullptr);
  ExpectHeroAction(*hero);
  // Read at once, after the timers: the properties after it read right too.
  std::vector<Actor*> actors = ListOf("hero");
  ASSERT_EQ(actors.size(), 1u);
  ExpectHeroActor(actors[0]);
  EXPECT_EQ(controller->width, 321);
}

}  // namespace
