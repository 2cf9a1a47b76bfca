// KrResourceVault over resource files written by the fixture writer: the
// header and index of every version, lazy loading of raw and compressed
// records, look-ups by kind and name, registration, and the refusal of
// damaged files without crashes or stream drift.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrAction.h"
#include "sprite/KrRunFrame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "platform/tvkLog.h"
#include "sprite/KrTextDataResource.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/LetterFont.h"
#include "tests/fixture/ResourceFileWriter.h"
#include "tests/foundation/StopAtAsk.h"

using fixture::Bytes;
using fixture::ByteWriter;
using fixture::Codec;
using fixture::ResourceFileWriter;

namespace {

// A run-time resource that counts its deletions.
class CountedResource : public KrResource {
 public:
  CountedResource(const char* resourceName, int kind, int* deletions)
      : kind_(kind), deletions_(deletions) {
    SetNameAndId(tvkString(resourceName), 0);
  }
  ~CountedResource() override { ++*deletions_; }
  int KindId() const override { return kind_; }
  const tvkString& KindName() const override { return NameOfKind(kind_); }

 private:
  int kind_;
  int* deletions_;
};

class KrResourceVaultTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }

  static void ResetSettings() {
    SetGameFileVersion(0);
    SetResourceFileVersion(0);
    SetStringsScrambled(false);
    SetStreamStringPrefixed(false);
  }

  // Opens file (kept alive by the test) in vault.
  bool Open(KrResourceVault& vault, const Bytes& file) {
    files.push_back(file);
    const Bytes& kept = files.back();
    return vault.LoadFromMemory(kept.empty() ? "" : static_cast<const void*>(kept.data()),
                                int(kept.size()));
  }

  static std::string TextOf(KrTextDataResource* resource) {
    return resource && resource->Text().charBuf ? std::string(resource->Text().charBuf)
                                                 : std::string();
  }

  std::vector<Bytes> files;
};

Bytes TextFile(const std::string& version, const std::string& text) {
  ResourceFileWriter writer(version);
  writer.AddRecord("greeting", KrResource::kTextData, writer.TextDataBody("greeting", 12, text));
  return writer.Build();
}

// ---------------------------------------------------------------- bytes --

TEST_F(KrResourceVaultTest, WriterProducesTheHandLaidBytesOfASmallFile) {
  ResourceFileWriter writer("2.0.4");
  writer.Reserved(1, 2, 3);
  writer.AddRecord("a", KrResource::kTextData, writer.TextDataBody("a", 9, "x"));
  Bytes built = writer.Build();

  ByteWriter hand;
  hand.Text("TVKI").Text("2.0.4").U8(0).LE32(1).LE32(2).LE32(3);
  hand.LE32(56).LE32(1);                                  // continue position, one entry
  hand.Text("a").U8(0).LE32(36);                           // index: "a" at 36
  hand.LE32(7).LE32(8).LE32(8);                            // text record, raw, 8 bytes
  hand.Text("a").U8(0).LE32(9).Text("x").U8(0);            // body
  EXPECT_EQ(hand.Data(), built);

  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, built));
  EXPECT_EQ("x", TextOf(vault.GetTextData(tvkString("a"))));
  EXPECT_EQ(9u, vault.GetTextData(tvkString("a"))->Id());
}

TEST_F(KrResourceVaultTest, WriterScramblesStoredNamesOfCurrentFiles) {
  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("ab", KrResource::kBinaryData, writer.BinaryDataBody("ab", 3, Bytes{0xEE}));
  Bytes built = writer.Build();

  const uint8_t a = uint8_t('a' ^ kScrambleStart);
  const uint8_t b = uint8_t('b' ^ a);
  ByteWriter hand;
  hand.Text("TVKI").Text("2.1.5").U8(0).LE32(0).LE32(0).LE32(0);
  hand.LE32(65).LE32(1);
  hand.LE16(2).U8(0).U8(a).U8(b).LE32(39);
  hand.LE32(8).LE32(14).LE32(14);
  hand.LE16(2).U8(0).U8(a).U8(b).LE32(3).LE32(1).U8(0xEE);
  EXPECT_EQ(hand.Data(), built);

  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, built));
  KrBinaryDataResource* data = vault.GetBinaryData(tvkString("ab"));
  ASSERT_NE(nullptr, data);
  ASSERT_EQ(1u, data->Size());
  EXPECT_EQ(0xEE, data->Data()[0]);
}

// ------------------------------------------------------------- versions --

struct VersionCase {
  const char* version;
  bool prefixed;
  bool scrambled;
  uint32_t number;
};

class VersionTest : public KrResourceVaultTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, SetsTheReadingSettingsAndReadsRecordsInTheirForm) {
  const VersionCase& c = GetParam();
  SetStringsScrambled(!c.scrambled);
  ResourceFileWriter writer(c.version);
  writer.AddRecord("notes.txt", KrResource::kTextData,
                   writer.TextDataBody("notes.txt", 77, "line one\nline two"));
  writer.AddCompressedRecord("blob", KrResource::kBinaryData,
                             writer.BinaryDataBody("blob", 5, Bytes(300, 0x41)), Codec::kArithmetic);
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  EXPECT_EQ(c.prefixed, IsStreamStringPrefixed());
  EXPECT_EQ(c.scrambled, AreStringsScrambled());
  EXPECT_EQ(c.number, GetResourceFileVersion());
  EXPECT_EQ(2, vault.IndexCount());

  KrTextDataResource* text = vault.GetTextData(tvkString("notes.txt"));
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("line one\nline two", TextOf(text));
  EXPECT_EQ(77u, text->Id());
  KrBinaryDataResource* blob = vault.GetBinaryData(tvkString("blob"));
  ASSERT_NE(nullptr, blob);
  EXPECT_EQ(Bytes(300, 0x41), Bytes(blob->Data(), blob->Data() + blob->Size()));
}

INSTANTIATE_TEST_SUITE_P(
    EveryVersion, VersionTest,
    ::testing::Values(VersionCase{"2.0.2", false, false, 0}, VersionCase{"2.0.4", false, false, 0},
                      VersionCase{"2.1.1", true, true, 0}, VersionCase{"2.1.2", true, true, 2},
                      VersionCase{"2.1.3", true, true, 3}, VersionCase{"2.1.4", true, true, 4},
                      VersionCase{"2.1.5", true, true, 5}, VersionCase{"2.2.0", true, false, 0}));

TEST_F(KrResourceVaultTest, RequireCurrentVersionRefusesOlderFiles) {
  for (const char* version : fixture::kResourceVersions) {
    KrResourceVault vault;
    Bytes file = TextFile(version, "t");
    files.push_back(file);
    tvkRWops* stream = tvkRWFromConstMem(files.back().data(), int(files.back().size()));
    tvkLogCapture log;
    bool loaded = vault.LoadFile(stream, true);
    EXPECT_EQ(std::string(version) == "2.1.5", loaded) << version;
    const std::string refusal = std::string("version \"") + version + "\" refused";
    EXPECT_EQ(!loaded, log.Contains("VAULT", refusal.c_str())) << version;
    if (!loaded) {
      EXPECT_EQ(0u, GetResourceFileVersion());
      EXPECT_FALSE(IsStreamStringPrefixed());
      EXPECT_EQ(nullptr, vault.HeldStream());
      tvkRWclose(stream);
    }
  }
}

// ------------------------------------------------------------ structure --

TEST_F(KrResourceVaultTest, PlainFileLeavesTheStreamAfterTheReservedWords) {
  ResourceFileWriter writer("2.1.5", false);
  writer.Trailer(Bytes{1, 2, 3});
  Bytes file = writer.Build();
  tvkRWops* stream = tvkRWFromConstMem(file.data(), int(file.size()));
  KrResourceVault vault;
  ASSERT_TRUE(vault.LoadFile(stream, false));
  EXPECT_EQ(int(4 + 6 + 12), tvkRWtell(stream));
  EXPECT_EQ(nullptr, vault.HeldStream());
  EXPECT_EQ(nullptr, vault.GetSprite(tvkString("anything")));
  EXPECT_EQ(nullptr, vault.GetTextData(tvkString("anything")));
  tvkRWclose(stream);
}

TEST_F(KrResourceVaultTest, EmptyIndexLeavesTheStreamAtTheContinuePosition) {
  ResourceFileWriter writer("2.1.5");
  writer.Trailer(Bytes{9, 9, 9, 9});
  Bytes file = writer.Build();
  tvkRWops* stream = tvkRWFromConstMem(file.data(), int(file.size()));
  KrResourceVault vault;
  ASSERT_TRUE(vault.LoadFile(stream, false));
  EXPECT_EQ(int(file.size() - 4), tvkRWtell(stream));
  EXPECT_EQ(int(writer.ContinuePosition()), tvkRWtell(stream));
  EXPECT_EQ(stream, vault.HeldStream());
  EXPECT_EQ(nullptr, vault.LoadByName(tvkString("greeting")));
}

TEST_F(KrResourceVaultTest, RecordPositionsCountFromTheStartOfTheContainer) {
  ByteWriter image;
  image.Fill(0xCC, 100);
  ResourceFileWriter writer("2.1.5");
  writer.BaseOffset(100).Trailer(Bytes{0x47, 0x53});
  writer.AddRecord("second", KrResource::kTextData, writer.TextDataBody("second", 2, "two"));
  writer.AddRecord("first", KrResource::kTextData, writer.TextDataBody("first", 1, "one"));
  writer.ReverseRecords(true);
  image.Raw(writer.Build());
  files.push_back(image.Data());
  tvkRWops* stream = tvkRWFromConstMem(files.back().data(), int(files.back().size()));
  ASSERT_EQ(100, tvkRWseek(stream, 100, SEEK_SET));
  KrResourceVault vault;
  ASSERT_TRUE(vault.LoadFile(stream, false));
  EXPECT_EQ(int(files.back().size() - 2), tvkRWtell(stream));
  EXPECT_EQ("one", TextOf(vault.GetTextData(tvkString("first"))));
  EXPECT_EQ("two", TextOf(vault.GetTextData(tvkString("second"))));
  // The game stream reader continues where the vault left it.
  EXPECT_EQ(int(files.back().size() - 2), tvkRWtell(stream));
}

TEST_F(KrResourceVaultTest, RefusesOtherMagicsAndNullStreams) {
  KrResourceVault vault;
  EXPECT_FALSE(vault.LoadFile(nullptr, false));
  ResourceFileWriter writer("2.1.5");
  writer.Magic("TVKX");
  tvkLogCapture log;
  EXPECT_FALSE(Open(vault, writer.Build()));
  EXPECT_TRUE(log.Contains("VAULT", "magic 54 56 4b 58"));
  // The reason is left for the message that ends the game, and only
  // recorded in the log.
  EXPECT_STREQ(SDL_GetError(), "their magic 54 56 4b 58 is not TVKI or TVKR");
  EXPECT_FALSE(Open(vault, Bytes{'T', 'V'}));
  EXPECT_STREQ(SDL_GetError(), "they end inside their magic");
  EXPECT_EQ(2u, log.Count(TVK_LOG_INFO, "VAULT"));
  EXPECT_EQ(2u, log.Entries().size());
  EXPECT_EQ(nullptr, vault.HeldStream());
}

TEST_F(KrResourceVaultTest, SecondFileClosesTheFirstStreamButKeepsItsResources) {
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, TextFile("2.1.5", "first")));
  KrTextDataResource* first = vault.GetTextData(tvkString("greeting"));
  ASSERT_NE(nullptr, first);

  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("other", KrResource::kTextData, writer.TextDataBody("other", 1, "second"));
  ASSERT_TRUE(Open(vault, writer.Build()));
  EXPECT_EQ(first, vault.GetTextData(tvkString("greeting")));
  EXPECT_EQ("second", TextOf(vault.GetTextData(tvkString("other"))));
  // A refused file closes the held stream, and resources stay.
  EXPECT_FALSE(Open(vault, Bytes{'N', 'O', 'P', 'E'}));
  EXPECT_EQ(nullptr, vault.HeldStream());
  EXPECT_EQ(first, vault.GetTextData(tvkString("greeting")));
}

TEST_F(KrResourceVaultTest, TheHeldStreamCanBeReadAgain) {
  Bytes file = TextFile("2.1.5", "again");
  tvkRWops* stream = tvkRWFromConstMem(file.data(), int(file.size()));
  KrResourceVault vault;
  ASSERT_TRUE(vault.LoadFile(stream, false));
  ASSERT_EQ(0, tvkRWseek(stream, 0, SEEK_SET));
  ASSERT_TRUE(vault.LoadFile(stream, false));
  EXPECT_EQ(stream, vault.HeldStream());
  EXPECT_EQ("again", TextOf(vault.GetTextData(tvkString("greeting"))));
}

TEST_F(KrResourceVaultTest, LaterIndexEntryOfTheSameNameWins) {
  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("x", KrResource::kTextData, writer.TextDataBody("old", 1, "old"));
  writer.AddRecord("x", KrResource::kTextData, writer.TextDataBody("new", 2, "new"));
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  EXPECT_EQ(1, vault.IndexCount());
  KrResource* loaded = vault.LoadByName(tvkString("x"));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(tvkString("new"), loaded->Name());
}

// -------------------------------------------------------------- look-ups --

TEST_F(KrResourceVaultTest, LookupUsesTheFilePartAndLeavesTheCallersName) {
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, TextFile("2.1.5", "hi")));
  tvkString asked("dir\\sub/greeting");
  ASSERT_EQ(nullptr, vault.GetTextData(asked));  // file part is "sub/greeting"
  tvkString backslashed("c:/games\\greeting");
  KrTextDataResource* found = vault.GetTextData(backslashed);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(tvkString("c:/games\\greeting"), backslashed);

  tvkString inPlace("dir/greeting");
  EXPECT_EQ(found, vault.Lookup(KrResource::kTextData, inPlace));
  EXPECT_EQ(tvkString("greeting"), inPlace);
}

TEST_F(KrResourceVaultTest, GetterOfAnotherKindLoadsButAnswersNull) {
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, TextFile("2.1.5", "hi")));
  EXPECT_EQ(nullptr, vault.GetBinaryData(tvkString("greeting")));
  EXPECT_EQ(nullptr, vault.GetSprite(tvkString("greeting")));
  EXPECT_EQ(nullptr, vault.GetKind3(tvkString("greeting")));
  EXPECT_EQ(1, vault.ResourceCount());
  KrResource** held =
      vault.GetResourceMap().Find(stResourceInfo(tvkString("greeting"), KrResource::kTextData));
  ASSERT_NE(nullptr, held);
  EXPECT_EQ(*held, vault.GetTextData(tvkString("greeting")));
  EXPECT_EQ(1, vault.ResourceCount());
}

TEST_F(KrResourceVaultTest, DuplicateRecordGivesTheHeldResource) {
  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("one", KrResource::kTextData, writer.TextDataBody("same", 1, "first"));
  writer.AddRecord("two", KrResource::kTextData, writer.TextDataBody("same", 2, "second"));
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  KrResource* first = vault.LoadByName(tvkString("one"));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, vault.LoadByName(tvkString("two")));
  EXPECT_EQ(1, vault.ResourceCount());
  EXPECT_EQ("first", TextOf(first->AsTextData()));
}

// A record indexed under one name whose body names its resource otherwise
// is read once for its index name: asked again, the vault answers with the
// resource it holds, even after the file's record head was made to yield
// nothing. Once that resource is gone, the record is read again.
TEST_F(KrResourceVaultTest, ARecordWhoseBodyBearsAnotherNameIsReadOnceForItsIndexName) {
  struct Case {
    const char* what;
    int kind;
    Bytes (*body)(const ResourceFileWriter& writer);
    KrResource* (*get)(KrResourceVault& vault, const tvkString& name);
  };
  const Case cases[] = {
      {"font", KrResource::kFont,
       [](const ResourceFileWriter& writer) {
         fixture::FontSpec font = fixture::LetterFontSpec(fixture::LetterFontLayout());
         font.sprite.name = "inner";
         ByteWriter body;
         fixture::WriteFontRecord(body, font, writer.Traits().number, writer.Traits().prefixed);
         return body.Data();
       },
       [](KrResourceVault& vault, const tvkString& name) -> KrResource* { return vault.GetFont(name); }},
      {"text", KrResource::kTextData,
       [](const ResourceFileWriter& writer) { return writer.TextDataBody("inner", 3, "words"); },
       [](KrResourceVault& vault, const tvkString& name) -> KrResource* { return vault.GetTextData(name); }},
      {"binary", KrResource::kBinaryData,
       [](const ResourceFileWriter& writer) { return writer.BinaryDataBody("inner", 4, Bytes{1, 2, 3}); },
       [](KrResourceVault& vault, const tvkString& name) -> KrResource* { return vault.GetBinaryData(name); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSettings();
    ResourceFileWriter writer("2.1.5");
    writer.AddRecord("outer", uint32_t(c.kind), c.body(writer));
    KrResourceVault vault;
    ASSERT_TRUE(Open(vault, writer.Build()));
    const tvkString outer("outer");
    KrResource* first = c.get(vault, outer);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(tvkString("inner"), first->Name());

    // The record's type word now says "no resource": a read of it yields none.
    Bytes& file = files.back();
    const uint32_t head = writer.RecordPosition("outer");
    file[head] = 1;
    file[head + 1] = file[head + 2] = file[head + 3] = 0;
    for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(first, c.get(vault, outer)) << "ask " << ask;
    EXPECT_EQ(first, vault.LoadByName(outer));
    EXPECT_EQ(1, vault.ResourceCount());

    vault.Unregister(first);
    EXPECT_EQ(nullptr, c.get(vault, outer));
    EXPECT_EQ(0, vault.ResourceCount());
  }
}

TEST_F(KrResourceVaultTest, RecordsWithoutAResourceLeaveTheStreamWhereItWas) {
  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("marker", 1, Bytes{1, 2, 3});
  writer.AddRecord("unknown", 99, Bytes{1, 2, 3});
  writer.AddRecord("canvas", KrResource::kCanvas, Bytes{0});
  writer.AddRawRecord("badpack", KrResource::kTextData, 5, 40, Bytes{1, 2, 3, 4, 5});
  writer.AddRawRecord("huge", KrResource::kBinaryData, 4, 0xFFFFFFF0u, Bytes{1, 2, 3, 4});
  writer.AddRawRecord("cut", KrResource::kTextData, 100, 20, Bytes{1, 2});
  writer.AddIndexEntry("nowhere", 0x7FFFFFF0u);
  writer.AddIndexEntry("negative", 0xFFFFFFF0u);
  writer.AddRecord("short", KrResource::kBinaryData, writer.BinaryDataBody("short", 1, Bytes(8, 1)));
  writer.ContinueAt(20);
  Bytes file = writer.Build();
  // Cut the last record's bytes short: its count claims 8 bytes.
  file.resize(file.size() - 4);
  files.push_back(file);
  tvkRWops* stream = tvkRWFromConstMem(files.back().data(), int(files.back().size()));
  KrResourceVault vault;
  ASSERT_TRUE(vault.LoadFile(stream, false));
  ASSERT_EQ(20, tvkRWseek(stream, 20, SEEK_SET));
  for (const char* name : {"marker", "unknown", "canvas", "badpack", "huge", "cut", "nowhere",
                           "negative", "short", "absent"}) {
    tvkLogCapture log;
    EXPECT_EQ(nullptr, vault.LoadByName(tvkString(name))) << name;
    EXPECT_EQ(20, tvkRWtell(stream)) << name;
    // A refused record is reported once, by name; the marker type yields no
    // resource by design and a name outside the index is no refusal.
    const bool refused = strcmp(name, "marker") != 0 && strcmp(name, "absent") != 0;
    EXPECT_EQ(refused ? 1u : 0u, log.Count(TVK_LOG_WARNING, "VAULT")) << name;
    if (refused) {
      EXPECT_TRUE(log.Contains("VAULT", (std::string("\"") + name + "\"").c_str())) << name;
    }
  }
  EXPECT_EQ(0, vault.ResourceCount());
}

// A body stored as it is read is read straight from the file, where nothing
// but the record's declared size says where it ends. Each record here holds
// the same whole sprite body (a frame read at once and a deferred one the
// reader steps over), under a declared size below, at or above its length:
// a record of 3 bytes followed by bytes that make a sprite is a damaged
// record, not that sprite.
TEST_F(KrResourceVaultTest, ARawBodyThatRunsPastItsDeclaredSizeIsRefusedByName) {
  fixture::SpriteSpec spec;
  spec.name = "hero";
  fixture::ActionSpec walk;
  walk.name = "walk";
  walk.frames.push_back(fixture::SolidFrame(2, 2, [](int x, int y) { return 0xff000000u + uint32_t(x + 4 * y); }));
  walk.frames.push_back(fixture::SolidFrame(3, 1, [](int x, int) { return 0xff102030u + uint32_t(x); }));
  walk.frames.back().deferred = true;
  spec.actions.push_back(walk);
  ByteWriter bodyWriter;
  fixture::WriteSpriteRecord(bodyWriter, spec, 5, true);
  const Bytes body = bodyWriter.Data();
  const uint32_t length = uint32_t(body.size());

  struct SizeCase {
    uint32_t declared;
    bool refused;
  };
  const SizeCase cases[] = {{0, true}, {3, true}, {length - 1, true}, {length, false}, {length + 8, false}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.declared);
    ResourceFileWriter writer("2.1.5");
    writer.AddRawRecord("front", KrResource::kSprite, c.declared, c.declared, body);
    writer.AddRecord("after", KrResource::kBinaryData, writer.BinaryDataBody("after", 2, Bytes(16, 7)));
    KrResourceVault vault;
    ASSERT_TRUE(Open(vault, writer.Build()));
    tvkLogCapture log;
    KrSpriteResource* sprite = vault.GetSprite(tvkString("front"));
    if (c.refused) {
      EXPECT_EQ(nullptr, sprite);
      EXPECT_EQ(0, vault.ResourceCount());
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "VAULT"));
      const std::string said = "record \"front\" of type 2 refused: its body runs past its " +
                               std::to_string(c.declared) + " bytes";
      EXPECT_TRUE(log.Contains("VAULT", said.c_str()));
      // Asked for again, it is not read again.
      EXPECT_EQ(nullptr, vault.GetSprite(tvkString("front")));
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "VAULT"));
    } else {
      ASSERT_NE(nullptr, sprite);
      EXPECT_TRUE(sprite->Name() == tvkString("hero"));
      KrAction* action = sprite->FindAction(tvkString("walk"));
      ASSERT_NE(nullptr, action);
      EXPECT_EQ(2, action->NumFrames());
      EXPECT_EQ(0u, log.Count(TVK_LOG_WARNING, "VAULT"));
    }
  }
}

// A game loader that runs after the vault sets the string form, scrambling
// and game-file version that its on-demand records are read with. Each case
// is a container whose vault version and game version disagree; its records
// are stored in the form the later settings give (zero-terminated below game
// version 15, scrambled from 16 on, layout by game version and the vault's
// own number).
struct LaterGameCase {
  const char* vaultVersion;
  uint32_t gameVersion;
  bool prefixed;   // what the game loader leaves in force
  bool scrambled;
};

class LaterGameSettingsTest : public KrResourceVaultTest,
                              public ::testing::WithParamInterface<LaterGameCase> {
 protected:
  // What the game loader does after the vault has read its index.
  void ReadGameStreamHeader() {
    SetGameFileVersion(GetParam().gameVersion);
    SetStreamStringPrefixed(GetParam().prefixed);
    SetStringsScrambled(GetParam().scrambled);
  }
};

TEST_P(LaterGameSettingsTest, TextRecordsReadLaterUseTheSettingsInForce) {
  const LaterGameCase& c = GetParam();
  ResourceFileWriter writer(c.vaultVersion);
  writer.RecordGameVersion(c.gameVersion).RecordStrings(c.prefixed, c.scrambled);
  writer.AddRecord("notes", KrResource::kTextData, writer.TextDataBody("notes", 31, "hello there"));
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  ReadGameStreamHeader();
  const uint32_t vaultNumber = fixture::TraitsOfVersion(c.vaultVersion).number;
  EXPECT_EQ(vaultNumber, GetResourceFileVersion());

  KrTextDataResource* text = vault.GetTextData(tvkString("notes"));
  ASSERT_NE(nullptr, text);
  EXPECT_TRUE(text->Name() == tvkString("notes"));
  EXPECT_EQ("hello there", TextOf(text));
  EXPECT_EQ(31u, text->Id());
  // The reader that runs after the record finds the settings it left.
  EXPECT_EQ(c.prefixed, IsStreamStringPrefixed());
  EXPECT_EQ(c.scrambled, AreStringsScrambled());
  EXPECT_EQ(c.gameVersion, GetGameFileVersion());
}

INSTANTIATE_TEST_SUITE_P(
    VaultAndGameDisagree, LaterGameSettingsTest,
    ::testing::Values(
        // Game version 15: prefixed strings, not scrambled.
        LaterGameCase{"2.1.5", 15, true, false},
        // Game version 48: prefixed and scrambled, current layout.
        LaterGameCase{"2.0.2", 48, true, true},
        // Game version 12: zero-terminated strings.
        LaterGameCase{"2.1.3", 12, false, false},
        LaterGameCase{"2.0.4", 20, true, true}),
    [](const ::testing::TestParamInfo<LaterGameCase>& info) {
      std::string name = std::string("Vault") + info.param.vaultVersion + "Game" +
                         std::to_string(info.param.gameVersion);
      for (char& ch : name) if (ch == '.') ch = '_';
      return name;
    });

// The sprite writer stores names scrambled in the current layout, or
// zero-terminated: the two cases whose later settings read them so.
TEST_F(KrResourceVaultTest, SpriteRecordsReadLaterUseTheSettingsInForce) {
  const LaterGameCase cases[] = {{"2.0.2", 48, true, true}, {"2.1.3", 12, false, false}};
  for (const LaterGameCase& c : cases) {
    ResetSettings();  // as the container does before its vault is read
    const uint32_t vaultNumber = fixture::TraitsOfVersion(c.vaultVersion).number;
    fixture::SpriteSpec spec;
    spec.name = "hero";
    fixture::ActionSpec walk;
    walk.name = "walk";
    walk.frames.push_back(
        fixture::SolidFrame(2, 2, [](int x, int y) { return 0xff000000u + uint32_t(x + 4 * y); }));
    spec.actions.push_back(walk);
    ByteWriter body;
    fixture::WriteSpriteRecord(body, spec, vaultNumber, c.prefixed);
    ResourceFileWriter writer(c.vaultVersion);
    writer.AddRecord("hero", KrResource::kSprite, body.Data());
    KrResourceVault vault;
    ASSERT_TRUE(Open(vault, writer.Build())) << c.vaultVersion;
    // The game loader runs after the vault.
    SetGameFileVersion(c.gameVersion);
    SetStreamStringPrefixed(c.prefixed);
    SetStringsScrambled(c.scrambled);

    KrSpriteResource* hero = vault.GetSprite(tvkString("hero"));
    ASSERT_NE(nullptr, hero) << c.vaultVersion;
    EXPECT_TRUE(hero->Name() == tvkString("hero")) << c.vaultVersion;
    KrAction* action = hero->FindAction(tvkString("walk"));
    ASSERT_NE(nullptr, action) << c.vaultVersion;
    EXPECT_EQ(1, action->NumFrames()) << c.vaultVersion;
  }
}

TEST_F(KrResourceVaultTest, RecordsKeepTheResourceNumberOfTheirOwnFile) {
  // A sprite of a "2.1.1" file (number 0: 16-bit frame flags, no body in the
  // header) read after a "2.1.5" file (number 5) was loaded by another vault.
  fixture::SpriteSpec spec;
  spec.name = "old";
  fixture::ActionSpec still;
  still.name = "still";
  still.frames.push_back(fixture::SolidFrame(3, 1, [](int x, int) { return 0xff102030u + uint32_t(x); }));
  spec.actions.push_back(still);
  ByteWriter body;
  fixture::WriteSpriteRecord(body, spec, 0, true);
  ResourceFileWriter oldFile("2.1.1");
  oldFile.AddRecord("old", KrResource::kSprite, body.Data());
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, oldFile.Build()));
  KrResourceVault later;
  ASSERT_TRUE(Open(later, TextFile("2.1.5", "x")));
  ASSERT_EQ(5u, GetResourceFileVersion());
  SetGameFileVersion(28);  // a game stream whose strings are in the current layout

  KrSpriteResource* sprite = vault.GetSprite(tvkString("old"));
  ASSERT_NE(nullptr, sprite);
  KrAction* action = sprite->FindAction(tvkString("still"));
  ASSERT_NE(nullptr, action);
  ASSERT_EQ(1, action->NumFrames());
  EXPECT_EQ(3, action->GetFrame(0)->Width());
  EXPECT_EQ(5u, GetResourceFileVersion());
}

struct CodecCase {
  uint32_t gameVersion;
  Codec codec;
};

class CompressedRecordTest : public KrResourceVaultTest,
                             public ::testing::WithParamInterface<CodecCase> {};

TEST_P(CompressedRecordTest, ExpandsWithTheCodecOfTheGameVersion) {
  SetGameFileVersion(GetParam().gameVersion);
  ResourceFileWriter writer("2.1.5");
  writer.RecordGameVersion(GetParam().gameVersion);
  Bytes payload;
  for (int i = 0; i < 2000; ++i) payload.push_back(uint8_t((i * 7) % 13));
  writer.AddCompressedRecord("data", KrResource::kBinaryData,
                             writer.BinaryDataBody("data", 8, payload), GetParam().codec);
  writer.AddCompressedRecord("text", KrResource::kTextData,
                             writer.TextDataBody("text", 9, std::string(500, 'q')), GetParam().codec);
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  KrBinaryDataResource* data = vault.GetBinaryData(tvkString("data"));
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(payload, Bytes(data->Data(), data->Data() + data->Size()));
  EXPECT_EQ(std::string(500, 'q'), TextOf(vault.GetTextData(tvkString("text"))));
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, CompressedRecordTest,
                         ::testing::Values(CodecCase{0, Codec::kArithmetic},
                                           CodecCase{18, Codec::kArithmetic},
                                           CodecCase{19, Codec::kLzo},
                                           CodecCase{48, Codec::kUcl}));

// A record whose declared size exceeds what its block expands to loads with
// the missing bytes read as zeros, and the short block is reported.
TEST_P(CompressedRecordTest, DeclaredSizeBeyondTheBlockLoadsWithAWarning) {
  SetGameFileVersion(GetParam().gameVersion);
  ResourceFileWriter writer("2.1.5");
  writer.RecordGameVersion(GetParam().gameVersion);
  const Bytes payload(700, 0x5C);
  Bytes body = writer.BinaryDataBody("data", 8, payload);
  Bytes block = fixture::CompressBlock(body, GetParam().codec);
  writer.AddRawRecord("data", KrResource::kBinaryData, uint32_t(block.size()),
                      uint32_t(body.size() + 40), block);
  KrResourceVault vault;
  ASSERT_TRUE(Open(vault, writer.Build()));
  tvkLogCapture log;
  KrBinaryDataResource* data = vault.GetBinaryData(tvkString("data"));
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(payload, Bytes(data->Data(), data->Data() + data->Size()));
  const std::string expected = "of the " + std::to_string(body.size() + 40) + " bytes declared";
  EXPECT_TRUE(log.Contains("BLOCK", expected.c_str()));
}

// ------------------------------------------------------ damaged headers --

TEST_F(KrResourceVaultTest, EveryTruncationOfTheHeaderOrIndexIsRefused) {
  ResourceFileWriter writer("2.1.5");
  writer.AddRecord("alpha", KrResource::kTextData, writer.TextDataBody("alpha", 1, "a"));
  writer.AddRecord("beta", KrResource::kTextData, writer.TextDataBody("beta", 2, "b"));
  Bytes file = writer.Build();
  uint32_t firstRecord = writer.RecordPosition("beta") < writer.RecordPosition("alpha")
                             ? writer.RecordPosition("beta")
                             : writer.RecordPosition("alpha");
  for (uint32_t cut = 0; cut < firstRecord; ++cut) {
    KrResourceVault vault;
    tvkLogCapture log;
    SDL_ClearError();
    EXPECT_FALSE(Open(vault, Bytes(file.begin(), file.begin() + cut))) << cut;
    EXPECT_EQ(0, vault.IndexCount());
    EXPECT_EQ(1u, log.Count(TVK_LOG_INFO, "VAULT")) << cut;
    EXPECT_EQ(1u, log.Entries().size()) << cut;
    EXPECT_STRNE(SDL_GetError(), "") << cut;
  }
}

TEST_F(KrResourceVaultTest, EntryCountBeyondTheFileIsRefusedBeforeAllocating) {
  ByteWriter file;
  file.Text("TVKI").ZeroTerminated("2.1.5").LE32(0).LE32(0).LE32(0);
  file.LE32(0).LE32(0xFFFFFFFFu);
  file.Fill(0, 64);
  KrResourceVault vault;
  tvkLogCapture log;
  EXPECT_FALSE(Open(vault, file.Data()));
  EXPECT_TRUE(log.Contains("VAULT", "4294967295 index entries"));
  EXPECT_EQ(0, vault.IndexCount());
}

TEST_F(KrResourceVaultTest, ContinuePositionOutsideTheFileIsRefused) {
  ResourceFileWriter writer("2.1.5");
  writer.ContinueAt(0x00FFFFFFu);
  KrResourceVault vault;
  tvkLogCapture log;
  EXPECT_FALSE(Open(vault, writer.Build()));
  EXPECT_TRUE(log.Contains("VAULT", "continue position 16777215"));
  EXPECT_EQ(nullptr, vault.HeldStream());
}

// A record the index puts where the stream cannot stand (2^31 - 1 lies past
// this file; 2^31 and 2^32 - 1 are no position at all), one past the data,
// or one the file holds cut short at any byte of its head or body: it is
// refused once, with a warning naming it, the stream stays where its reader
// left it (at another whole record, which a read that ignored the position
// would take), and the record before it still loads.
TEST_F(KrResourceVaultTest, ARecordOutsideTheFileOrCutShortIsRefusedOnceByNameAndTheOthersLoad) {
  const Bytes otherBytes = {11, 22, 33, 44, 55};
  const Bytes farBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint32_t kPastTheData = 0xFFFFFFFEu;  // stands for the file's size + 10
  const uint32_t kContinue = 20;
  // The file with "far" filed at position (its record not written), or with
  // its record written last when position is 0.
  uint32_t otherAt = 0;
  auto fileWith = [&](uint32_t position, uint32_t* farAt) {
    ResourceFileWriter writer("2.1.5");
    writer.AddRecord("other", KrResource::kBinaryData, writer.BinaryDataBody("other", 1, otherBytes));
    if (position == 0) {
      writer.AddRecord("far", KrResource::kBinaryData, writer.BinaryDataBody("far", 2, farBytes));
    } else {
      writer.AddIndexEntry("far", position);
    }
    writer.ContinueAt(kContinue);
    Bytes file = writer.Build();
    otherAt = writer.RecordPosition("other");
    if (farAt) *farAt = position == 0 ? writer.RecordPosition("far") : position;
    return file;
  };
  uint32_t farAt = 0;
  const Bytes whole = fileWith(0, &farAt);
  const size_t recordBytes = whole.size() - farAt;
  // Head (type, stored size, size) 12 bytes, then the body: name, id, count, bytes.
  ASSERT_EQ(12u + ResourceFileWriter("2.1.5").BinaryDataBody("far", 2, farBytes).size(), recordBytes);

  struct Case {
    std::string what;
    Bytes file;
  };
  std::vector<Case> cases = {{"at 2^31 - 1", fileWith(0x7FFFFFFFu, nullptr)},
                             {"at 2^31", fileWith(0x80000000u, nullptr)},
                             {"at 2^32 - 1", fileWith(0xFFFFFFFFu, nullptr)}};
  const Bytes sized = fileWith(kPastTheData, nullptr);
  cases.push_back({"past the data", fileWith(uint32_t(sized.size()) + 10, nullptr)});
  for (size_t bytes = 0; bytes < recordBytes; ++bytes) {
    cases.push_back({"cut to " + std::to_string(bytes), Bytes(whole.begin(), whole.begin() + farAt + bytes)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read from a file, as a standalone game's vault is: a file stream
    // answers a failed seek with -1 (a memory stream stops at its start).
    FILE* file = tmpfile();
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(c.file.size(), fwrite(c.file.data(), 1, c.file.size(), file));
    rewind(file);
    tvkRWops* stream = tvkRWFromFP(file, 1);
    ASSERT_NE(nullptr, stream);
    KrResourceVault vault;  // holds the stream and closes it
    ASSERT_TRUE(vault.LoadFile(stream, false));
    ASSERT_EQ(int(kContinue), tvkRWtell(stream));
    // Where a read that ignored its position would start: a whole record.
    ASSERT_EQ(int(otherAt), tvkRWseek(stream, int(otherAt), SEEK_SET));
    tvkLogCapture log;
    EXPECT_EQ(nullptr, vault.GetBinaryData(tvkString("far")));
    EXPECT_EQ(int(otherAt), tvkRWtell(stream));
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "VAULT"));
    EXPECT_EQ(1u, log.Entries().size());
    EXPECT_TRUE(log.Contains("VAULT", "record \"far\""))
        << (log.Entries().empty() ? "" : log.Entries()[0].text);
    // Asked for again, it is neither read nor said again.
    EXPECT_EQ(nullptr, vault.GetBinaryData(tvkString("far")));
    KrBinaryDataResource* other = vault.GetBinaryData(tvkString("other"));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(otherBytes, Bytes(other->Data(), other->Data() + other->Size()));
    EXPECT_EQ(int(otherAt), tvkRWtell(stream));
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "VAULT"));
    EXPECT_EQ(1, vault.ResourceCount());
  }
}

// ---------------------------------------------------------- registration --

TEST_F(KrResourceVaultTest, RegisterAndUnregisterOwnRunTimeResources) {
  int deletions = 0;
  KrResourceVault vault;
  CountedResource* canvas = new CountedResource("dir/pic", KrResource::kCanvas, &deletions);
  vault.Register(canvas);
  EXPECT_TRUE(vault.Contains(canvas));
  EXPECT_EQ(1, vault.ResourceCount());
  EXPECT_EQ(nullptr, vault.GetCanvas(tvkString("pic")));  // not a canvas class
  tvkString withDirectory("x/pic");
  EXPECT_EQ(canvas, vault.Lookup(KrResource::kCanvas, withDirectory));

  CountedResource stranger("pic", KrResource::kCanvas, &deletions);
  vault.Unregister(&stranger);
  EXPECT_EQ(0, deletions);
  EXPECT_TRUE(vault.Contains(canvas));

  vault.Unregister(canvas);
  EXPECT_EQ(1, deletions);
  EXPECT_EQ(0, vault.ResourceCount());
  EXPECT_FALSE(vault.Contains(canvas));
  vault.Unregister(nullptr);
  vault.Register(nullptr);
  EXPECT_EQ(0, vault.ResourceCount());
}

TEST_F(KrResourceVaultTest, ReplacedRegistrationKeepsTheNewerEntryAndNothingLeaks) {
  int deletions = 0;
  {
    KrResourceVault vault;
    CountedResource* older = new CountedResource("same", KrResource::kCanvas, &deletions);
    CountedResource* newer = new CountedResource("same", KrResource::kCanvas, &deletions);
    CountedResource* other = new CountedResource("same", KrResource::kBox, &deletions);
    vault.Register(older);
    vault.Register(newer);
    vault.Register(other);
    EXPECT_EQ(2, vault.ResourceCount());
    EXPECT_EQ(0, deletions);
    tvkString name("same");
    EXPECT_EQ(newer, vault.Lookup(KrResource::kCanvas, name));

    // The older one's owner lets it go: the newer one stays found.
    vault.Unregister(older);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(newer, vault.Lookup(KrResource::kCanvas, name));
    EXPECT_EQ(other, vault.Lookup(KrResource::kBox, name));
  }
  EXPECT_EQ(3, deletions);
}

TEST_F(KrResourceVaultTest, DestructorDeletesEveryHeldResource) {
  int deletions = 0;
  {
    KrResourceVault vault;
    for (int i = 0; i < 100; ++i) {
      std::string name = "r" + std::to_string(i);
      vault.Register(new CountedResource(name.c_str(), KrResource::kCanvas, &deletions));
    }
    EXPECT_EQ(100, vault.ResourceCount());
  }
  EXPECT_EQ(100, deletions);
}

TEST_F(KrResourceVaultTest, SaveFileWritesNothing) {
  std::string path = fixture::TemporaryPath("vault_save");
  ByteWriter keep;
  keep.Text("precious");
  ASSERT_TRUE(keep.SaveToFile(path));
  KrResourceVault vault;
  EXPECT_FALSE(vault.SaveFile(path.c_str()));
  EXPECT_EQ(keep.Data(), fixture::LoadFile(path));
  remove(path.c_str());
}

TEST_F(KrResourceVaultTest, LoadFromPathHoldsTheFileStream) {
  std::string path = fixture::TemporaryPath("vault_path");
  ByteWriter file;
  file.Raw(TextFile("2.1.4", "from disk"));
  ASSERT_TRUE(file.SaveToFile(path));
  KrResourceVault vault;
  EXPECT_FALSE(vault.LoadFromPath((path + ".missing").c_str(), false));
  ASSERT_TRUE(vault.LoadFromPath(path.c_str(), false));
  EXPECT_EQ("from disk", TextOf(vault.GetTextData(tvkString("greeting"))));
  EXPECT_FALSE(vault.LoadFromPath(path.c_str(), true));  // 2.1.4 is not current
  remove(path.c_str());
}

TEST(stResourceInfoHashTest, ShiftsInTheFirst32CharactersThenXorsTheKind) {
  struct Case {
    std::string name;
    int kind;
  };
  for (const Case& c : {Case{"", 5}, Case{"hero", 2}, Case{std::string(40, 'z') + "tail", 7},
                        Case{"\xE9t\xE9", 8}}) {
    uint32_t expected = 0;
    for (size_t i = 0; i < c.name.size() && i < 32; ++i) {
      uint32_t unit = uint16_t(int16_t(int8_t(c.name[i])));
      expected = (expected << 1) | unit;
    }
    expected ^= uint32_t(c.kind);
    EXPECT_EQ(expected, stResourceInfoHash(stResourceInfo(tvkString(c.name.c_str()), c.kind)).hashValue)
        << c.name;
  }
  EXPECT_EQ(-1, stResourceInfo().kind);
  EXPECT_FALSE(stResourceInfo(tvkString("a"), 2) == stResourceInfo(tvkString("a"), 5));
  EXPECT_TRUE(stResourceInfo(tvkString("a"), 2) == stResourceInfo(tvkString("a"), 2));
}

}  // namespace

namespace {

// A quit while the index is read: the reading stops at the entry where the
// stop first says so, no name of the index answers, it is said once, and
// the stream is left at the continue position as after a whole index (the
// game stream is read from there).
TEST_F(KrResourceVaultTest, AQuitWhileTheIndexIsReadStopsItAndLeavesTheStreamAtTheContinuePosition) {
  ResourceFileWriter writer("2.1.5");
  for (int i = 0; i < 50; ++i) {
    std::string name = "t" + std::to_string(i);
    writer.AddRecord(name, KrResource::kTextData, writer.TextDataBody(name, 1, "x"));
  }
  writer.Trailer(Bytes{9, 9, 9, 9});
  Bytes file = writer.Build();
  const struct {
    int stopAt;
    int entriesRead;
  } cases[] = {{1, 0}, {20, 19}, {50, 49}, {0, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAt);
    tvkLogCapture log;
    StopAtAsk stop(c.stopAt);
    tvkRWops* stream = tvkRWFromConstMem(file.data(), int(file.size()));
    KrResourceVault vault;
    ASSERT_TRUE(vault.LoadFile(stream, false, &stop));
    EXPECT_EQ(stop.Asks(), c.stopAt ? c.stopAt : 50);
    EXPECT_EQ(int(writer.ContinuePosition()), tvkRWtell(stream));
    bool stopped = c.stopAt > 0;
    EXPECT_EQ(vault.IndexCount(), stopped ? 0 : 50);
    EXPECT_EQ(vault.GetTextData(tvkString("t0")) != nullptr, !stopped);
    EXPECT_EQ(log.Count(TVK_LOG_INFO, "VAULT"), stopped ? 1u : 0u);
    if (stopped) {
      std::string said = "the load was stopped at entry " + std::to_string(c.entriesRead + 1) + " of 50";
      EXPECT_TRUE(log.Contains("VAULT", said.c_str()));
    }
  }
}

}  // namespace
