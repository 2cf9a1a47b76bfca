// Action records read from hand-laid bytes: raw, compressed in every codec,
// the old-version fix-ups, refused sizes, and the descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "actors/stAction.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ActionTableWriter.h"

using fixture::ActionRecordBuilder;
using fixture::Bytes;
using fixture::ByteWriter;
using fixture::RecordForm;

namespace {

// Fixture for loading action records. The game file version is global state that LoadAll changes
// on every call, so it is saved here and put back in TearDown, keeping one test's version from
// leaking into the next.
class ActionRecordTest : public testing::Test {
 protected:
  // Key names are the game's: installed as start-up installs them.
  void SetUp() override {
    // Saved before any test calls SetGameFileVersion, so TearDown restores the value the process
    // had on entry.
    savedVersion_ = GetGameFileVersion();
    GameControl::InstallActorGameHooks();
  }
  void TearDown() override { SetGameFileVersion(savedVersion_); }

  // Loads records one after the other from the bytes; returns how many
  // loads succeeded and where the stream stood after the last.
  int LoadAll(const Bytes& bytes, uint32_t version, int recordSize, stAction* records, int count,
              int* endPosition = nullptr) {
    // Load picks the record layout by the global file version, so it is set before the stream is
    // opened. By the cases below, versions below 17 read a raw record with no size word, and 17
    // and later read a 16-bit size word first.
    SetGameFileVersion(version);
    // The stream reads the caller's bytes, which stay alive until the stream is closed below.
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
      // Stops at the first failed load, so the count is the number of leading records that loaded.
      // Records after a failure are left as constructed.
      if (!records[i].Load(stream, recordSize)) break;
      ++loaded;
    }
    // The position is taken before closing. Tests compare it with the byte count to prove each
    // load consumed exactly its own bytes.
    if (endPosition) *endPosition = tvkRWtell(stream);
    tvkRWclose(stream);
    return loaded;
  }

  // The default of 672 is the raw record size; the version 16 case checks that a raw write is
  // exactly 672 bytes.
  stAction LoadOne(const Bytes& bytes, uint32_t version, int recordSize = 672) {
    stAction record;
    // EXPECT rather than ASSERT, because the helper returns a value. On failure the record still
    // comes back in whatever state Load left it.
    EXPECT_EQ(LoadAll(bytes, version, recordSize, &record, 1), 1);
    return record;
  }

  uint32_t savedVersion_ = 0;
};

// A Change Animation record with every common field set.
Bytes SampleRecord() {
  // Sets the target, the conditional flag, the event name, the animation parameters and a deferred
  // run with two frames and dropPending, so ExpectSample can check each common field after a load.
  return ActionRecordBuilder(kActionChangeAnimation, kEventAnimationFinish)
      .Target("Event Actor")
      .InConditionalBlock()
      .EventName("walk")
      .AnimationParams("run", 5)
      .Deferred("jump", {3, 7}, true)
      .Data();
}

// The frame list holds two entries followed by a zero. next and script must be null, since loading
// bytes never links records or attaches a script.
void ExpectSample(const stAction& r) {
  EXPECT_EQ(r.actionKind, kActionChangeAnimation);
  EXPECT_STREQ(r.target, "Event Actor");
  EXPECT_EQ(r.conditional, 1);
  EXPECT_EQ(r.event.kind, kEventAnimationFinish);
  EXPECT_STREQ(r.event.name, "walk");
  EXPECT_STREQ(r.params.changeAnimation.name, "run");
  EXPECT_EQ(r.params.changeAnimation.state, 5);
  EXPECT_EQ(r.executionType, stAction::kRunDeferred);
  EXPECT_EQ(r.dropPending, 1);
  EXPECT_STREQ(r.frameAnimation, "jump");
  EXPECT_EQ(r.frameCount, 2);
  EXPECT_EQ(r.frames[0], 3);
  EXPECT_EQ(r.frames[1], 7);
  EXPECT_EQ(r.frames[2], 0);
  EXPECT_EQ(r.next, nullptr);
  EXPECT_EQ(r.script, nullptr);
}

// A constructed record has event kind -1 and runs at once, but Reset zeroes the event kind, so
// Reset does not restore the constructor's defaults.
TEST_F(ActionRecordTest, FreshAndResetRecordsHoldTheirDefaults) {
  stAction fresh;
  EXPECT_EQ(fresh.event.kind, -1);
  EXPECT_EQ(fresh.executionType, stAction::kRunAtOnce);
  fresh.Reset();
  EXPECT_EQ(fresh.event.kind, 0);
  EXPECT_EQ(fresh.actionKind, 0);
}

TEST_F(ActionRecordTest, ReadsRawAndCompressedRecordsAlikeForEveryCodec) {
  Bytes record = SampleRecord();
  {
    ByteWriter out;
    // At version 16 the raw form has no size word, so the written size is exactly the 672-byte
    // record.
    fixture::WriteActionRecord(out, record, 16, RecordForm::kRaw);
    ASSERT_EQ(out.Size(), 672u);
    ExpectSample(LoadOne(out.Data(), 16));
  }
  // 17 and 18 arithmetic coder, 19 LZO, 20 and later UCL.
  for (uint32_t version : {17u, 18u, 19u, 20u, 48u, 60u}) {
    for (RecordForm form : {RecordForm::kRaw, RecordForm::kCompressed}) {
      SCOPED_TRACE(testing::Message() << "version " << version << " form " << int(form));
      ByteWriter out;
      fixture::WriteActionRecord(out, record, version, form);
      if (form == RecordForm::kCompressed) {
        ASSERT_LT(out.Size(), 672u);
      } else {
        // From version 17 the raw form is 674 bytes: a 2-byte size word, then the 672-byte record.
        ASSERT_EQ(out.Size(), 674u);
      }
      int end = 0;
      stAction loaded;
      // The same 672 header size serves both forms. The stored size word tells the loader how many
      // bytes follow.
      ASSERT_EQ(LoadAll(out.Data(), version, 672, &loaded, 1, &end), 1);
      ExpectSample(loaded);
      // The stream ends where the written data ends, so a compressed block is consumed whole and
      // no bytes are left for the next record.
      EXPECT_EQ(end, int(out.Size()));
    }
  }
}

// Records are read into a fixed 672-byte layout. A larger header size skips the surplus bytes, and
// a smaller one leaves the tail of the record zero.
TEST_F(ActionRecordTest, ShortRecordSizesFillTheFirstBytesAndLongOnesSkipTheRest) {
  // Two records of 700 bytes whose tails are junk: the second must still
  // start where it belongs.
  Bytes first = ActionRecordBuilder(kActionDestroyTimer, kEventDrawActor).TextAt(72, "t1", 31).Data();
  Bytes second = ActionRecordBuilder(kActionDestroyTimer, kEventDrawActor).TextAt(72, "t2", 31).Data();
  ByteWriter out;
  for (const Bytes* r : {&first, &second}) {
    out.Raw(*r);
    // 28 junk bytes pad each 672-byte record to the 700-byte size. For example, the second record
    // starts at 700 and the stream ends at 2 × 700 = 1400.
    out.Fill(0xEE, 28);
  }
  stAction records[2];
  int end = 0;
  // At version 10 there is no size word, so each record is exactly recordSize bytes of raw data.
  ASSERT_EQ(LoadAll(out.Data(), 10, 700, records, 2, &end), 2);
  EXPECT_STREQ(records[0].params.name.name, "t1");
  EXPECT_STREQ(records[1].params.name.name, "t2");
  EXPECT_EQ(end, 1400);

  // A 100-byte record: the execution type at 604 was never stored, so it
  // reads as 0 like every other byte past the size.
  ByteWriter small;
  small.Raw(ActionRecordBuilder(kActionChangeParent, kEventMouseEnter).Target("a").TextAt(72, "p", 31).Data());
  Bytes hundred(small.Data().begin(), small.Data().begin() + 100);
  stAction r = LoadOne(hundred, 5, 100);
  EXPECT_EQ(r.event.kind, kEventMouseEnter);
  EXPECT_STREQ(r.params.name.name, "p");
  // The result is 0 rather than the constructor's kRunAtOnce, so bytes past a short size are
  // zeroed rather than left at their defaults.
  EXPECT_EQ(r.executionType, 0);
}

// At version 33 the raw writer stores size 0, which the loader reads as "the header size follows
// raw".
TEST_F(ActionRecordTest, StoredSizeZeroReadsTheRawRecordOfTheHeaderSize) {
  ByteWriter out;
  fixture::WriteActionRecord(out, SampleRecord(), 33, RecordForm::kRaw);
  EXPECT_EQ(out.Data()[0], 0);
  EXPECT_EQ(out.Data()[1], 0);
  ExpectSample(LoadOne(out.Data(), 33));
  // Size 0 from the header: an empty record, nothing read past the word.
  ByteWriter zero;
  zero.LE16(0);
  int end = 0;
  stAction r;
  // A header size of 0 with a stored 0 still counts as a successful load. Only the 2-byte word is
  // read, and the record is left zeroed.
  ASSERT_EQ(LoadAll(zero.Data(), 33, 0, &r, 1, &end), 1);
  EXPECT_EQ(r.actionKind, 0);
  EXPECT_EQ(r.event.kind, 0);
  EXPECT_EQ(end, 2);
}

// At version 30 a Key Down record copies its keyCode into keys[0], for example 273 into keys[0]
// with keys[1] at 0. At version 33 the list is read as stored, and Key Up records get no copy even
// at version 30.
TEST_F(ActionRecordTest, OldKeyDownRecordsTakeTheirKeyIntoTheList) {
  Bytes bytes = ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(273).Data();
  ByteWriter old;
  fixture::WriteActionRecord(old, bytes, 30, RecordForm::kCompressed);
  stAction r30 = LoadOne(old.Data(), 30);
  EXPECT_EQ(r30.event.keyCode, 273);
  EXPECT_EQ(r30.event.keys[0], 273);
  EXPECT_EQ(r30.event.keys[1], 0);
  ByteWriter newer;
  fixture::WriteActionRecord(newer, bytes, 33, RecordForm::kCompressed);
  EXPECT_EQ(LoadOne(newer.Data(), 33).event.keys[0], 0);
  // Key Up records keep their list in old files too.
  Bytes up = ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(273).Data();
  ByteWriter upOld;
  fixture::WriteActionRecord(upOld, up, 30, RecordForm::kCompressed);
  EXPECT_EQ(LoadOne(upOld.Data(), 30).event.keys[0], 0);
}

// Bytes 104 to 107 hold E8 03 55 55. At version 40 only the low 16 bits are kept, giving 0x03E8 =
// 1000. At version 48 all four little-endian bytes give 0x555503E8.
TEST_F(ActionRecordTest, OldCreateTimerRecordsHaveA16BitInterval) {
  Bytes bytes = ActionRecordBuilder(kActionCreateTimer, kEventCreateActor)
                    .Target("Event Actor")
                    .TimerParams("tick", 0)
                    .U8At(104, 0xE8)
                    .U8At(105, 0x03)
                    .U8At(106, 0x55)
                    .U8At(107, 0x55)
                    .Data();
  ByteWriter v40;
  fixture::WriteActionRecord(v40, bytes, 40, RecordForm::kCompressed);
  EXPECT_EQ(LoadOne(v40.Data(), 40).params.createTimer.interval, 1000u);
  ByteWriter v48;
  fixture::WriteActionRecord(v48, bytes, 48, RecordForm::kCompressed);
  EXPECT_EQ(LoadOne(v48.Data(), 48).params.createTimer.interval, 0x555503E8u);
}

TEST_F(ActionRecordTest, RefusesSizesBeyondTheData) {
  struct Case {
    const char* what;
    uint32_t version;
    int recordSize;
    Bytes bytes;
  };
  Bytes record = SampleRecord();
  ByteWriter truncatedBlock;
  fixture::WriteActionRecord(truncatedBlock, record, 20, RecordForm::kCompressed);
  // Dropping the last 3 bytes leaves a stored block size larger than the data that remains.
  Bytes cut(truncatedBlock.Data().begin(), truncatedBlock.Data().end() - 3);
  Case cases[] = {
      {"raw record longer than the data", 10, 672, Bytes(record.begin(), record.begin() + 600)},
      {"header size beyond the data", 30, 5000, Bytes{0, 0, 1, 2, 3}},
      {"compressed size beyond the data", 20, 672, cut},
  };
  // Each refused size makes Load fail (0 loaded), leaves the record as constructed and logs
  // exactly one ACTION warning.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvkLogCapture log;
    stAction r;
    EXPECT_EQ(LoadAll(c.bytes, c.version, c.recordSize, &r, 1), 0);
    EXPECT_EQ(r.actionKind, 0);
    EXPECT_EQ(r.executionType, stAction::kRunAtOnce);
    EXPECT_EQ(log.Count(TVK_LOG_WARNING, "ACTION"), 1u);
  }
}

// Unlike a refused size, a block that reads fully but does not decompress still counts as a load.
// The record is reset, and the stream moves past both the word and the block: 2 + 6 = 8.
TEST_F(ActionRecordTest, ABlockThatDoesNotExpandLeavesTheRecordReset) {
  ByteWriter out;
  out.LE16(6).Raw(Bytes{1, 2, 3, 4, 5, 6});
  tvkLogCapture log;
  stAction r;
  int end = 0;
  EXPECT_EQ(LoadAll(out.Data(), 25, 672, &r, 1, &end), 1);
  EXPECT_EQ(r.actionKind, 0);
  EXPECT_EQ(r.event.kind, 0);
  EXPECT_EQ(r.executionType, stAction::kRunAtOnce);
  EXPECT_EQ(end, 8);
  EXPECT_TRUE(log.Contains("ACTION", "do not expand"));
}

// Each text field is copied and then terminated. The 33-byte target keeps 33 characters and the
// 32-byte name and frameAnimation keep 32, but event.name keeps only 31. The collision name at
// byte 40 keeps 29.
TEST_F(ActionRecordTest, TextsAreTerminatedAndParametersFollowTheActionKind) {
  // A full 33-byte target and a 32-byte name without terminators.
  std::string longName(40, 'N');
  Bytes bytes = ActionRecordBuilder(kActionChangeParent, kEventTimer)
                    .TextAt(2, longName, 33)
                    .TextAt(40, longName, 32)
                    .TextAt(72, longName, 32)
                    .TextAt(606, longName, 32)
                    .Data();
  stAction r = LoadOne(bytes, 10);
  EXPECT_EQ(std::string(r.target), std::string(33, 'N'));
  EXPECT_EQ(std::string(r.event.name), std::string(31, 'N'));
  EXPECT_EQ(std::string(r.params.name.name), std::string(32, 'N'));
  EXPECT_EQ(std::string(r.frameAnimation), std::string(32, 'N'));

  // Create Actor: byte 34 is the absolute flag, 596 and 600 are x and y.
  Bytes create = ActionRecordBuilder(kActionCreateActor, kEventCreateActor)
                     .TextAt(2, longName, 32)
                     .CreateActorParams("ball", "spin", "view", "orbit", -40, 1234567, true)
                     .Data();
  // The 32-character target fills bytes 2 to 33, so byte 34 is free for the absolute flag.
  stAction c = LoadOne(create, 10);
  EXPECT_EQ(c.absolutePosition, 1);
  EXPECT_EQ(std::string(c.target), std::string(32, 'N'));
  EXPECT_STREQ(c.params.createActor.actorName, "ball");
  EXPECT_STREQ(c.params.createActor.animationName, "spin");
  EXPECT_STREQ(c.params.createActor.parentName, "view");
  EXPECT_STREQ(c.params.createActor.pathName, "orbit");
  // x and y are read as signed 32-bit values, so -40 survives.
  EXPECT_EQ(c.createX, -40);
  EXPECT_EQ(c.createY, 1234567);

  // Move To: three doubles, the reference and the reserved fields.
  Bytes move = ActionRecordBuilder(kActionMoveTo, kEventMouseButtonDown)
                   .MouseButton(1, true)
                   .DoubleAt(72, 1.5)
                   .DoubleAt(80, -2.25)
                   .DoubleAt(88, 300.0)
                   .TextAt(96, "Mouse Position", 32)
                   .LE32At(160, 77)
                   .Data();
  stAction m = LoadOne(move, 10);
  EXPECT_EQ(m.event.button, 1);
  EXPECT_EQ(m.event.drag, 1);
  EXPECT_EQ(m.params.moveTo.x, 1.5);
  EXPECT_EQ(m.params.moveTo.y, -2.25);
  EXPECT_EQ(m.params.moveTo.velocity, 300.0);
  EXPECT_STREQ(m.params.moveTo.reference, "Mouse Position");
  EXPECT_EQ(m.params.moveTo.reservedValue, 77);

  // Play Sound: the file name starts at 73, the pan is signed.
  Bytes sound = ActionRecordBuilder(kActionPlayAudio, kEventDrawActor)
                    .TextAt(73, "boom.wav", 256)
                    .LE16At(330, 64)
                    .LE16At(332, 3)
                    .LE16At(336, uint16_t(-200))
                    .Data();
  // Byte 72 is unset, so music is 0. The pan is stored as the 16-bit pattern of -200 and read back
  // signed.
  stAction s = LoadOne(sound, 10);
  EXPECT_EQ(s.params.audio.music, 0);
  EXPECT_STREQ(s.params.audio.fileName, "boom.wav");
  EXPECT_EQ(s.params.audio.volume, 64);
  EXPECT_EQ(s.params.audio.loops, 3);
  EXPECT_EQ(s.params.audio.pan, -200);

  // Collision: the name stops at 29 characters, then side and flag.
  Bytes hit = ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                  .TextAt(40, longName, 30)
                  .U8At(70, 4)
                  .U8At(71, 1)
                  .Data();
  stAction h = LoadOne(hit, 10);
  EXPECT_EQ(std::string(h.event.name), std::string(29, 'N'));
  EXPECT_EQ(h.event.side, 4);
  EXPECT_EQ(h.event.oncePerContact, 1);
}

// Assigning an event copies the kind and the fields that the source's kind uses. A Timer source
// brings its name but leaves the target's keyCode at 97, not the source's 13.
TEST_F(ActionRecordTest, EventCopiesTakeOnlyTheFieldsOfTheirKind) {
  stEvent target;
  target.kind = kEventKeyDown;
  target.keyCode = 97;
  strcpy(target.name, "old");
  stEvent source;
  source.kind = kEventTimer;
  strcpy(source.name, "tick");
  source.keyCode = 13;
  target = source;
  EXPECT_EQ(target.kind, kEventTimer);
  EXPECT_STREQ(target.name, "tick");
  EXPECT_EQ(target.keyCode, 97);
}

TEST_F(ActionRecordTest, DescribesEventsAndActions) {
  auto load = [this](const Bytes& b) { return LoadOne(b, 10); };
  stAction collision = load(ActionRecordBuilder(kActionMoveTo, kEventCollision).Collision("Ball", 5, false).Data());
  stAction button = load(ActionRecordBuilder(kActionScriptEditor, kEventMouseButtonDown).MouseButton(4).Data());
  stAction timer = load(ActionRecordBuilder(kActionDestroyTimer, kEventTimer).EventName("tick").Data());
  stAction key = load(ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(273).Data());
  // Action kind 18 has no name, so its description ends at the arrow and GetActionKindName returns
  // "".
  stAction noAction = load(ActionRecordBuilder(18, kEventDrawActor).Data());
  // Byte 72 chooses between Play Music and Play Sound, and for Event Enable it chooses between
  // Enable and Disable.
  stAction music = load(ActionRecordBuilder(kActionPlayAudio, kEventCreateActor).U8At(72, 1).Data());
  stAction sound = load(ActionRecordBuilder(kActionPlayAudio, kEventCreateActor).Data());
  // Event kind 99 has no name, so the description starts with the arrow.
  stAction enable = load(ActionRecordBuilder(kActionEventEnable, 99).U8At(72, 1).Data());
  stAction disable = load(ActionRecordBuilder(kActionEventEnable, 99).Data());
  struct Case {
    const stAction* record;
    bool actionFirst, nameOnly, withAction;
    const char* text;
  } cases[] = {
      {&collision, false, false, false, "Collision (Top or Bottom Side of Ball)"},
      {&collision, false, false, true, "Collision (Top or Bottom Side of Ball) -> Move To"},
      {&collision, true, false, false, "Move To (Top or Bottom Side of Ball)"},
      {&collision, false, true, false, "Collision"},
      {&collision, true, true, false, "Move To (Top or Bottom Side of Ball)"},
      {&button, false, false, false, "Mouse Button Down ()"},
      {&timer, false, false, true, "Timer (tick) -> Destroy Timer"},
      {&key, false, false, false, "Key Down (up)"},
      {&noAction, false, false, true, "Draw Actor -> "},
      {&enable, false, false, true, " -> Event Enable"},
      {nullptr, false, false, true, ""},
  };
  for (const Case& c : cases) {
    // The flags, in order, put the action name in place of the event name, drop the detail in
    // parentheses, and append "-> action". With both of the first two set, the action name still
    // keeps the detail. A null record gives "".
    EXPECT_STREQ(GetEventDescription(c.record, c.actionFirst, c.nameOnly, c.withAction).GetCharBuf(), c.text);
  }
  EXPECT_STREQ(GetActionKindName(&noAction).GetCharBuf(), "");
  EXPECT_STREQ(GetActionKindName(&music).GetCharBuf(), "Play Music");
  EXPECT_STREQ(GetActionKindName(&sound).GetCharBuf(), "Play Sound");
  EXPECT_STREQ(GetActionKindName(&disable).GetCharBuf(), "Event Disable");
}

}  // namespace
