// Reading actor records: every version gate of the head and the body, the
// old-version fix-ups, view reuse, and records cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "actors/AnimationDefinitions.h"
#include "actors/Sequence.h"
#include "actors/SlowCanvas.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "platform/tvkLog.h"
#include "sprite/KrSpriteResource.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/ActorNameStates.h"
#include "tests/actors/ActorRecordSupport.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/actors/TextTestSupport.h"
#include "tests/fixture/GameStreamWriter.h"
#include "tests/fixture/ResourceFileWriter.h"

namespace {

using fixture::ActorRecordSpec;
using fixture::AnimationEntrySpec;
using fixture::Bytes;

class ActorRecord : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    font = ttest::HoldTextFont(stage, "font.bmp");  // the font of Rich()'s text
  }
  void TearDown() override {
    DeleteAllActors();
    ttest::ReleaseFont(font);
    ActorTestFixture::TearDown();
    AnimationDefinitions().Clear();
    SetGameFileVersion(0);
    SetStreamStringPrefixed(true);
    SetStringsScrambled(true);
  }

  // Reads one record of the version as the game loader leaves the
  // settings; consumed gets the bytes read.
  Actor* Read(const ActorRecordSpec& spec, uint32_t version, long* consumed = nullptr,
              bool reuseView = false, size_t cut = SIZE_MAX) {
    UseGameFileVersion(version);
    Bytes data = ActorRecordBytes(spec, version);
    recordSize = long(data.size());
    if (cut < data.size()) data.resize(cut);
    return ReadActorRecord(data, version, reuseView, consumed);
  }

  long recordSize = 0;
  KrFontResource* font = nullptr;
};

ActorRecordSpec Rich() {
  ActorRecordSpec spec;
  spec.name = "hero";
  spec.originX = 12;
  spec.originY = -7;
  spec.depth = 9;
  spec.opacity = 51;
  spec.colour = 0x00102030;
  spec.infinite = 1;
  spec.cloneIndex = 4;
  spec.expectedSenders = 6;
  spec.designFlag = 1;
  spec.createAtStart = 1;
  spec.hasText = true;
  spec.text.text = "Hello";
  spec.text.font = "font.bmp";
  spec.text.input = 1;
  spec.text.options[0] = 1;
  spec.text.values[0] = 0xFFFFFF;
  AnimationEntrySpec walk;
  walk.kind = AnimationEntrySpec::kDefinition;
  walk.definition.name = "walk";
  walk.definition.image = "walk.bmp";
  walk.definition.framesAcross = 4;
  walk.definition.frameRate = 15;
  spec.animations.push_back(walk);
  return spec;
}

struct Gate {
  const char* name;
  uint32_t gate;
  std::function<void(ActorRecordSpec&)> set;
  std::function<void(Actor*, bool present)> check;
};

// The animation of the name in the actor's own table, as its sprite
// resource holds it; null when the table lacks it.
const KrAction* GivenAnimation(Actor* actor, const char* name) {
  if (!actor->HasAnimation(tvkString(name)) || !actor->GetSpriteResource()) return nullptr;
  return actor->GetSpriteResource()->FindAction(tvkString(name));
}

std::vector<Gate> Gates() {
  return {
      {"animation entry flag", 3,
       [](ActorRecordSpec& s) {
         AnimationEntrySpec seq;
         seq.kind = AnimationEntrySpec::kSequence;
         seq.sequence.animation = "walk";
         seq.sequence.name = "skip";
         seq.sequence.frames = {0, 2};
         s.animations.push_back(seq);
       },
       [](Actor* a, bool on) {
         // Before version 3 every entry is a definition, so the sequence
         // entry is written as one too (its definition is empty).
         EXPECT_EQ(a->sequences->byName.Find(tvkString("skip")) != nullptr, on);
         ASSERT_NE(GivenAnimation(a, "walk"), nullptr);
         EXPECT_EQ(GivenAnimation(a, "walk")->FrameRate(), on ? 30 : 0);
       }},
      {"infinite mode", 6, nullptr, [](Actor*, bool) {}},
      {"clone index", 7, nullptr, [](Actor* a, bool on) { EXPECT_EQ(a->GetCloneIndex() == 4, on); }},
      {"definition frame rate", 8, nullptr,
       [](Actor* a, bool on) {
         ASSERT_NE(GivenAnimation(a, "walk"), nullptr);
         EXPECT_EQ(GivenAnimation(a, "walk")->FrameRate(), on ? 15 : 30);
       }},
      {"expected senders", 10, nullptr, [](Actor* a, bool on) { EXPECT_EQ(a->expectedSenders, on ? 6 : 0); }},
      {"kind and size", 14, [](ActorRecordSpec& s) { s.kind = 5, s.width = 60, s.height = 30; },
       [](Actor* a, bool on) {
         EXPECT_EQ(a->GetKind(), on ? kActorFilledRect : kActorSprite);
         if (on) {
           EXPECT_EQ(a->GetSlowCanvas()->Width(), 60);
         }
       }},
      {"canvas pixels", 22,
       [](ActorRecordSpec& s) {
         s.kind = 1, s.width = 2, s.height = 1;
         s.canvasPixels = fixture::BitmapRecord(0, 2, 1, Bytes(8, 0x7F), fixture::Codec::kUcl, true);
       },
       [](Actor* a, bool) { EXPECT_EQ(a->GetKind(), kActorCanvas); }},
      {"design flag", 23, nullptr, [](Actor* a, bool on) { EXPECT_EQ(a->designFlag, on ? 1 : 0); }},
      {"text input", 31, nullptr,
       [](Actor* a, bool) {
         ASSERT_NE(a->text, nullptr);
         EXPECT_EQ(a->text->GetString(), tvkString("Hello"));
         EXPECT_EQ(a->textDigits, 5);
       }},
      {"animation definition key", 39,
       [](ActorRecordSpec& s) {
         AnimationEntrySpec missing;
         missing.kind = AnimationEntrySpec::kKey;
         missing.key = "nowhere";
         missing.definition.name = "nowhere";
         s.animations.push_back(missing);
       },
       [](Actor* a, bool on) {
         // From 39 on the entry names a definition of the game's table.
         const KrAction* walk = GivenAnimation(a, "walk");
         ASSERT_NE(walk, nullptr);
         EXPECT_EQ(walk->FrameRate(), on ? 24 : 15);
         EXPECT_EQ(GivenAnimation(a, "nowhere") != nullptr, !on);
       }},
      {"colour", 43, nullptr,
       [](Actor* a, bool on) { EXPECT_EQ(a->color, on ? 0x00102030u : 0xFFFFFFFFu); }},
  };
}

class ActorRecordGate : public ActorRecord, public ::testing::WithParamInterface<Gate> {};

TEST_P(ActorRecordGate, FieldIsReadFromItsVersionOn) {
  const Gate& gate = GetParam();
  // The table a version-39 entry names: same name, another rate.
  AnimationDefinitions().Add(tvkString("walk"),
                             KrAction(tvkString("walk"), tvkString("walk.bmp"), 4, 1, 0, 0, 24));
  for (uint32_t version : {gate.gate - 1, gate.gate}) {
    SCOPED_TRACE("version " + std::to_string(version));
    ActorRecordSpec spec = Rich();
    if (gate.set) gate.set(spec);
    long consumed = 0;
    Actor* actor = Read(spec, version, &consumed);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(consumed, recordSize);
    EXPECT_EQ(actor->GetName(), tvkString("hero"));
    EXPECT_EQ(actor->originX, 12);
    EXPECT_EQ(actor->originY, -7);
    EXPECT_NEAR(actor->transparency, (255 - 51) / 255.0, 1e-9);
    gate.check(actor, version >= gate.gate);
    delete actor;
    Actor::RemoveAllCloneCounters();
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, ActorRecordGate, ::testing::ValuesIn(Gates()),
                         [](const ::testing::TestParamInfo<Gate>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name + "_" + std::to_string(info.param.gate);
                         });

TEST_F(ActorRecord, OldAutomaticDepthTakesTheNextCounterValue) {
  ActorRecordSpec spec = Rich();
  spec.depth = 5000;
  ActorDepthCounter = 3;
  Actor* first = Read(spec, 8);
  Actor* second = Read(spec, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each sprite actor made outside play takes one counter value for its
  // sprite (made with its built-in animations) before its depth is read.
  EXPECT_EQ(first->depth, 5004);
  EXPECT_EQ(second->depth, 5006);
  Actor* newer = Read(spec, 9);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(newer->depth, 5000);
}

// Records of a name that store the same index, read in turn: each later
// one takes the index after the name's counter, or, when the counter is at
// the largest index, the lowest index no actor of the name holds.
TEST_F(ActorRecord, OldCloneIndexClashTakesTheNextFreeIndex) {
  const struct {
    const char* name;
    int32_t stored;
    std::vector<int32_t> taken;
  } cases[] = {
      {"hero", 2, {2, 3}},
      {"crew", INT32_MAX, {INT32_MAX, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActorRecordSpec spec = Rich();
    spec.name = c.name;
    spec.cloneIndex = c.stored;
    for (int32_t index : c.taken) {
      Actor* read = Read(spec, 8);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->GetCloneIndex(), index);
      EXPECT_EQ(std::string(read->GetCloneNameText()), std::string(c.name) + "." + std::to_string(index));
    }
    // From version 9 on the stored index stands.
    Actor* newer = Read(spec, 9);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->GetCloneIndex(), c.stored);
  }
}

// Many old records of one name that all store index 0: record i takes index
// i (the counter's next), and finding who holds an index looks at a few
// actors per record, not at every actor of the name read before it (a walk
// of the name's list looks at about count * count / 2, 80,000 at 400).
TEST_F(ActorRecord, ManyOldCloneIndexClashesLookAtAFewActorsEach) {
  constexpr int kRecords = 400;
  ActorRecordSpec spec = Rich();
  spec.name = "crew";
  spec.cloneIndex = 0;
  uint64_t before = ActorNameStates::CloneIndexLooks();
  for (int i = 0; i < kRecords; ++i) {
    Actor* read = Read(spec, 8);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCloneIndex(), i);
  }
  uint64_t looks = ActorNameStates::CloneIndexLooks() - before;
  EXPECT_LE(looks, uint64_t(4 * kRecords)) << "actors looked at: " << looks;
}

// Many old records of one name that all store the largest index: record 0
// keeps it and record i takes i - 1, the lowest index free, looking at a
// few actors per record (a walk of the name's list per record looks at
// about count * count / 2, 80,000 at 400).
TEST_F(ActorRecord, ManyOldRecordsAtTheLargestIndexLookAtAFewActorsEach) {
  constexpr int kRecords = 400;
  ActorRecordSpec spec = Rich();
  spec.name = "crew";
  spec.cloneIndex = INT32_MAX;
  uint64_t before = Actor::FreeCloneIndexLooks();
  for (int i = 0; i < kRecords; ++i) {
    Actor* read = Read(spec, 8);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCloneIndex(), i == 0 ? INT32_MAX : i - 1);
  }
  uint64_t looks = Actor::FreeCloneIndexLooks() - before;
  EXPECT_LE(looks, uint64_t(4 * kRecords)) << "actors looked at: " << looks;
}

TEST_F(ActorRecord, ViewRecordFillsTheExistingViewWhenAsked) {
  Actor* view = Make("view", kActorView);
  int before = Actor::LiveCount();
  ActorRecordSpec spec;
  spec.name = "view";
  spec.kind = kActorView;
  spec.originX = 33;
  Actor* read = Read(spec, 48, nullptr, true);
  EXPECT_EQ(read, view);
  EXPECT_EQ(Actor::LiveCount(), before);
  EXPECT_EQ(view->originX, 33);
  Actor* other = Read(spec, 48, nullptr, false);
  EXPECT_NE(other, view);
  EXPECT_EQ(Actor::LiveCount(), before + 1);
}

TEST_F(ActorRecord, ParentIsFoundByName) {
  Actor* ship = Make("ship");
  ActorRecordSpec spec = Rich();
  spec.parent = "ship";
  Actor* child = Read(spec, 48);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), ship);
  spec.parent = "Axis";
  Actor* top = Read(spec, 48);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetParent(), root);
}

// Cut anywhere, a record makes no actor and leaves none behind.
TEST_F(ActorRecord, RecordCutAnywhereMakesNoActor) {
  for (uint32_t version : {2u, 8u, 30u, 48u}) {
    ActorRecordSpec spec = Rich();
    Read(spec, version);  // learns the size
    long size = recordSize;
    int live = Actor::LiveCount();
    for (long cut = 0; cut < size; ++cut) {
      SCOPED_TRACE("version " + std::to_string(version) + " cut " + std::to_string(cut));
      EXPECT_EQ(Read(spec, version, nullptr, false, size_t(cut)), nullptr);
      EXPECT_EQ(Actor::LiveCount(), live);
    }
  }
}

// A font the game data lacks: the text is shown in the player's own font
// "kefafont.bmp" when there is one; without it the record still loads
// whole, without a text, and the missing font is logged.
TEST_F(ActorRecord, TextWithAFontTheDataLacksFallsBackToThePlayersFont) {
  ActorRecordSpec spec = Rich();
  spec.text.font = "nowhere.bmp";
  {
    tvkLogCapture log;
    long consumed = 0;
    Actor* actor = Read(spec, 48, &consumed);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(consumed, recordSize);
    EXPECT_EQ(actor->text, nullptr);
    EXPECT_TRUE(log.Contains(nullptr, "nowhere.bmp"));
    delete actor;
  }
  KrFontResource* own = ttest::HoldTextFont(stage, "kefafont.bmp");
  Actor* actor = Read(spec, 48);
  ASSERT_NE(actor, nullptr);
  ASSERT_NE(actor->text, nullptr);
  EXPECT_EQ(actor->text->GetString(), tvkString("Hello"));
  EXPECT_EQ(actor->text->FontName(), tvkString("kefafont.bmp"));
  delete actor;
  ttest::ReleaseFont(own);
}

TEST_F(ActorRecord, TileLayersAreReadIntoTheActor) {
  ActorRecordSpec spec = Rich();
  spec.hasTile = true;
  spec.tile.animationName = "grass";
  spec.tile.values[6] = 77;
  spec.tile.animationNames = {"grass", "rock"};
  spec.tile.tiles = {{5, 1, 0, 10, 10}, {9, 0, 2, 40, 10}};
  long consumed = 0;
  Actor* actor = Read(spec, 48, &consumed);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(consumed, recordSize);  // the infinite mode and what follows were read after it
  ASSERT_NE(actor->tile, nullptr);
  EXPECT_EQ(actor->tile->GetTileCount(), 2);
  EXPECT_EQ(actor->tile->StoredValues()[6], 77);
  EXPECT_EQ(actor->tile->GetAnimationName(1), tvkString("rock"));
  EXPECT_EQ(actor->GetCloneIndex(), 4);
}

TEST_F(ActorRecord, ATileCountBeyondTheRecordMakesNoActor) {
  ActorRecordSpec spec = Rich();
  spec.hasTile = true;
  spec.tile.animationNames = {"grass"};
  spec.tile.tileCountOverride = 0x10000000;
  int live = Actor::LiveCount();
  tvkLogCapture log;
  EXPECT_EQ(Read(spec, 48), nullptr);
  EXPECT_EQ(Actor::LiveCount(), live);
}

}  // namespace

namespace {

// Records whose parents lead back to themselves are placed at the root
// instead of being read forever.
TEST_F(ActorRecord, ParentCycleEndsAtTheRoot) {
  ActorRecordSpec spec = Rich();
  spec.parent = "hero";
  Actor* actor = Read(spec, 48);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->GetParent(), root);
}

}  // namespace

namespace {

// A version-12 record laid byte by byte: its names are stored strings of the
// old narrow layout (LE16 count, then the bytes, unscrambled), and so are its
// tile layer's animation names, although that game's other strings are
// zero-terminated.
TEST_F(ActorRecord, Version12TileLayerNamesAreStoredStrings) {
  const Bytes kHero = {0x04, 0x00, 'h', 'e', 'r', 'o'};
  const Bytes kAxis = {0x04, 0x00, 'A', 'x', 'i', 's'};
  const Bytes kGrass = {0x05, 0x00, 'g', 'r', 'a', 's', 's'};
  const Bytes kRock = {0x04, 0x00, 'r', 'o', 'c', 'k'};
  const Bytes kEmpty = {0x00, 0x00};
  fixture::ByteWriter out;
  out.Raw(kHero).Raw(kAxis);  // no kind below version 14: a sprite actor
  out.LE16(0);                // no animations
  out.U8(4).U8(4).LE32(12).LE32(uint32_t(-7));  // path directions, origin
  out.U8(0).U8(1).U8(1);      // a dropped byte, forward, made at start
  out.Raw(kEmpty).LE16(0).LE16(0).LE16(0).LE16(0).U8(0).U8(0);  // cursor
  out.Raw(kEmpty).Raw(kEmpty);  // no x path, no y path
  out.U8(0);                    // no text
  out.LE32(9).U8(255);          // depth, opacity
  out.U8(1);                    // a tile layer:
  out.Raw(kGrass);              //   painted with "grass"
  for (uint32_t value = 1; value <= 7; ++value) out.LE32(value);
  out.LE32(2).Raw(kGrass).Raw(kRock);                         //   names 0 and 1
  out.LE32(1).LE32(0x00010004).LE16(1).U8(0).LE32(40).LE32(10);  //   one "rock" tile
  out.U8(0);                                                  //   its last byte
  out.U8(0).LE32(4).LE32(6).U8(0);  // not infinite, clone 4, 6 senders, last byte
  Bytes data = out.Data();

  SetResourceFileVersion(0);
  SetGameFileVersion(12);
  SetStreamStringPrefixed(false);
  SetStringsScrambled(false);
  tvkRWops* stream = tvkRWFromConstMem(data.data(), int(data.size()));
  Actor* actor = Actor::LoadActor(stream, false, 12);
  long consumed = tvkRWtell(stream);
  tvkRWclose(stream);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(consumed, long(data.size()));
  ASSERT_NE(actor->tile, nullptr);
  EXPECT_EQ(actor->tile->AnimationName(), tvkString("grass"));
  EXPECT_EQ(actor->tile->StoredValues()[0], 1);
  EXPECT_EQ(actor->tile->StoredValues()[6], 7);
  EXPECT_EQ(actor->tile->GetAnimationName(0), tvkString("grass"));
  EXPECT_EQ(actor->tile->GetAnimationName(1), tvkString("rock"));
  EXPECT_EQ(actor->tile->GetTileCount(), 1);
  EXPECT_EQ(actor->GetCloneIndex(), 4);
  EXPECT_EQ(actor->expectedSenders, 6);
}

}  // namespace

namespace {

// What an actor's own table must hold after its record: its animations
// and sequences in the record's order after the two built-in ones, so that
// the first of them has index 0.
struct AnimationTableCase {
  const char* name;
  uint32_t version;
  std::vector<AnimationEntrySpec> entries;
  const char* current;
  std::vector<const char*> names;  // the table's names from index 0 on
  int currentIndex;                // animindex after the record
};

void PrintTo(const AnimationTableCase& c, std::ostream* out) { *out << c.name << " (version " << c.version << ")"; }

AnimationEntrySpec DefinitionEntry(const char* name, uint16_t rate = 0) {
  AnimationEntrySpec entry;
  entry.kind = AnimationEntrySpec::kDefinition;
  entry.definition.name = name;
  entry.definition.image = std::string(name) + ".bmp";
  entry.definition.framesAcross = 3;
  entry.definition.framesDown = 2;
  entry.definition.hotSpotX = 5;
  entry.definition.hotSpotY = -4;
  entry.definition.frameRate = rate;
  return entry;
}

AnimationEntrySpec KeyEntry(const char* key) {
  AnimationEntrySpec entry;
  entry.kind = AnimationEntrySpec::kKey;
  entry.key = key;
  return entry;
}

AnimationEntrySpec SequenceEntry(const char* name, const char* animation) {
  AnimationEntrySpec entry;
  entry.kind = AnimationEntrySpec::kSequence;
  entry.sequence.name = name;
  entry.sequence.animation = animation;
  entry.sequence.frames = {1, 0};
  return entry;
}

std::vector<AnimationTableCase> AnimationTableCases() {
  return {
      {"oldest_definitions", 2, {DefinitionEntry("a"), DefinitionEntry("b"), DefinitionEntry("c")}, "c",
       {"a", "b", "c"}, 2},
      {"oldest_current_first", 2, {DefinitionEntry("a"), DefinitionEntry("b"), DefinitionEntry("c")}, "a",
       {"a", "b", "c"}, 0},
      {"definitions_in_place", 38, {DefinitionEntry("a"), DefinitionEntry("b", 12), DefinitionEntry("c")}, "c",
       {"a", "b", "c"}, 2},
      {"sequence_among_definitions", 38,
       {DefinitionEntry("a"), SequenceEntry("twice", "a"), DefinitionEntry("c")}, "twice",
       {"a", "twice", "c"}, 1},
      {"a_name_given_twice_counts_once", 38, {DefinitionEntry("a"), DefinitionEntry("b"), DefinitionEntry("a")},
       "b", {"a", "b"}, 1},
      {"keys", 39, {KeyEntry("a"), KeyEntry("b"), KeyEntry("c")}, "c", {"a", "b", "c"}, 2},
      {"key_the_game_lacks_adds_nothing", 48, {KeyEntry("a"), KeyEntry("gone"), KeyEntry("c")}, "c",
       {"a", "c"}, 1},
      {"sequence_among_keys", 48, {SequenceEntry("twice", "b"), KeyEntry("b"), KeyEntry("a")}, "a",
       {"twice", "b", "a"}, 2},
  };
}

class ActorRecordAnimations : public ActorRecord, public ::testing::WithParamInterface<AnimationTableCase> {
 protected:
  void SetUp() override {
    ActorRecord::SetUp();
    // The game's definitions that keys name: "b" plays at its own rate.
    for (const char* name : {"a", "b", "c"})
      AnimationDefinitions().Add(tvkString(name), KrAction(tvkString(name), tvkString((std::string(name) + ".bmp").c_str()),
                                                          3, 2, 5, -4, name[0] == 'b' ? 12 : 0));
  }

  ActorRecordSpec RecordOf(const AnimationTableCase& c) {
    ActorRecordSpec spec;
    spec.name = "hero";
    spec.animations = c.entries;
    spec.currentAnimation = c.current;
    return spec;
  }
};

TEST_P(ActorRecordAnimations, TheRecordsAnimationsFormTheActorsTable) {
  const AnimationTableCase& c = GetParam();
  long consumed = 0;
  Actor* actor = Read(RecordOf(c), c.version, &consumed);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(consumed, recordSize);
  EXPECT_EQ(actor->GetAnimationCount(), int(c.names.size()));
  for (size_t i = 0; i < c.names.size(); ++i) {
    SCOPED_TRACE(c.names[i]);
    EXPECT_EQ(actor->GetAnimationIndex(tvkString(c.names[i])), int(i));
    EXPECT_EQ(actor->GetAnimationName(int(i) + 2, nullptr), tvkString(c.names[i]));
  }
  EXPECT_EQ(actor->GetAnimationName(int(c.names.size()) + 2, nullptr), tvkString(""));
  // The built-in entries come first and are never counted.
  EXPECT_EQ(actor->GetAnimationName(0, nullptr), tvkString("icon"));
  EXPECT_EQ(actor->GetAnimationName(1, nullptr), tvkString("text"));
  EXPECT_EQ(actor->GetAnimationIndex(tvkString("icon")), -1);
  EXPECT_EQ(actor->currentAnimation, tvkString(c.current));
  EXPECT_EQ(actor->Vars()->animindex, c.currentIndex);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ActorRecordAnimations, ::testing::ValuesIn(AnimationTableCases()),
                         [](const ::testing::TestParamInfo<AnimationTableCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.version);
                         });

// The values of each definition reach the animation the sprite resource
// holds for the actor: image file, frame layout, hot spot and rate, the
// rate as the version gives it (none below 3, the game's for a definition
// read in place without one, the table's for a key).
TEST_F(ActorRecord, AnAnimationTakesTheValuesOfItsDefinition) {
  struct RateCase {
    uint32_t version;
    AnimationEntrySpec entry;
    int16_t rate;
  } cases[] = {
      {2, DefinitionEntry("b", 12), 0},
      {8, DefinitionEntry("b", 0), 30},
      {38, DefinitionEntry("b", 12), 12},
      {48, KeyEntry("b"), 7},
  };
  AnimationDefinitions().Add(tvkString("b"), KrAction(tvkString("b"), tvkString("b.bmp"), 3, 2, 5, -4, 7));
  for (const RateCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    ActorRecordSpec spec;
    spec.name = "hero";
    spec.animations = {c.entry};
    spec.currentAnimation = "b";
    Actor* actor = Read(spec, c.version);
    ASSERT_NE(actor, nullptr);
    const KrAction* b = GivenAnimation(actor, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->SecondName(), tvkString("b.bmp"));
    EXPECT_EQ(b->FramesH(), 3);
    EXPECT_EQ(b->FramesV(), 2);
    EXPECT_EQ(b->HotSpotX(), 5);
    EXPECT_EQ(b->HotSpotY(), -4);
    EXPECT_EQ(b->FrameRate(), c.rate);
    delete actor;
  }
}

// Actors of one name share one table: a second record naming the same
// animations adds none, and its actor answers the same indices.
TEST_F(ActorRecord, ASecondRecordOfTheNameSharesTheTable) {
  ActorRecordSpec spec;
  spec.name = "hero";
  spec.animations = {DefinitionEntry("a"), DefinitionEntry("b")};
  spec.currentAnimation = "b";
  Actor* first = Read(spec, 38);
  spec.cloneIndex = 1;
  spec.animations = {DefinitionEntry("b"), DefinitionEntry("c")};
  spec.currentAnimation = "c";
  Actor* second = Read(spec, 38);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (Actor* actor : {first, second}) {
    EXPECT_EQ(actor->GetAnimationCount(), 3);
    EXPECT_EQ(actor->GetAnimationIndex(tvkString("a")), 0);
    EXPECT_EQ(actor->GetAnimationIndex(tvkString("b")), 1);
    EXPECT_EQ(actor->GetAnimationIndex(tvkString("c")), 2);
  }
  EXPECT_EQ(first->Vars()->animindex, 1);
  EXPECT_EQ(second->Vars()->animindex, 2);
}

}  // namespace
