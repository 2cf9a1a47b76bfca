// KrResource names and kinds, the factory's reader table, and the text and
// binary data resources read from records and from files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrTextDataResource.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ResourceFileWriter.h"

using fixture::Bytes;
using fixture::ByteWriter;

namespace {

// Turns a tvkString into a std::string, giving "" when charBuf is null, so empty resources still
// compare cleanly in EXPECT_EQ.
std::string Narrow(const tvkString& text) { return text.charBuf ? text.charBuf : ""; }

TEST(KrResourceTest, NamesKeepOnlyTheirFilePart) {
  struct Case {
    const char* given;
    const char* stored;
  };
  // A stored name is what follows the last backslash or, when there is none, the last forward
  // slash. So "a\\b/c" keeps "b/c", while "dir/" keeps "".
  for (const Case& c : {Case{"a/b\\c", "c"}, Case{"a\\b/c", "b/c"}, Case{"plain", "plain"},
                        Case{"dir/", ""}, Case{"", ""}}) {
    KrTextDataResource resource{tvkString(c.given)};
    EXPECT_EQ(std::string(c.stored), Narrow(resource.Name())) << c.given;
    // A resource built from just a name has id 0. Only records read from a body carry their own
    // id.
    EXPECT_EQ(0u, resource.Id());
  }
}

TEST(KrResourceTest, KindsAndConversions) {
  KrTextDataResource text{tvkString("t")};
  KrBinaryDataResource binary{tvkString("b")};
  KrResource* asText = &text;
  KrResource* asBinary = &binary;
  EXPECT_EQ(7, asText->KindId());
  EXPECT_EQ(8, asBinary->KindId());
  EXPECT_EQ(tvkString("TextData"), asText->KindName());
  EXPECT_EQ(tvkString("BinaryData"), asBinary->KindName());
  // Each As* conversion answers the object itself only for its own kind, and null for every other
  // kind.
  EXPECT_EQ(&text, asText->AsTextData());
  EXPECT_EQ(nullptr, asText->AsBinaryData());
  EXPECT_EQ(&binary, asBinary->AsBinaryData());
  for (KrResource* r : {asText, asBinary}) {
    EXPECT_EQ(nullptr, r->AsSprite());
    EXPECT_EQ(nullptr, r->AsKind3());
    EXPECT_EQ(nullptr, r->AsCanvas());
    EXPECT_EQ(nullptr, r->AsFont());
    EXPECT_EQ(nullptr, r->AsBox());
    // Data resources keep the base defaults: no scale cache and no pixel mask.
    EXPECT_FALSE(r->HasScaleCache(FixedPoint(1), FixedPoint(1)));
    EXPECT_EQ(nullptr, r->GetPixelMask(nullptr, 0));
  }
  EXPECT_EQ(tvkString("Sprite"), KrResource::NameOfKind(2));
  EXPECT_EQ(tvkString("Canvas"), KrResource::NameOfKind(4));
  EXPECT_EQ(tvkString("Font"), KrResource::NameOfKind(5));
  EXPECT_EQ(tvkString("Box"), KrResource::NameOfKind(6));
  // Kind 3 has no name, just like the out-of-range 99. Both give an empty string of length 0.
  EXPECT_EQ(0, KrResource::NameOfKind(3).length);
  EXPECT_EQ(0, KrResource::NameOfKind(99).length);
}

// ------------------------------------------------------------- factory --

class FactoryTest : public ::testing::Test {
 protected:
  // The readers depend on these global settings, and other tests change them. Resetting them lets
  // the fixture's "2.0.4" bodies, whose strings are neither prefixed nor scrambled, read back
  // exactly as written.
  void SetUp() override {
    SetStreamStringPrefixed(false);
    SetStringsScrambled(false);
    SetResourceFileVersion(0);
    SetGameFileVersion(0);
  }
};

TEST_F(FactoryTest, TypesWithoutAReaderGiveNullAndReadNothing) {
  Bytes body(32, 'a');
  tvkRWops* stream = tvkRWFromConstMem(body.data(), int(body.size()));
  KrResourceFactory* factory = KrResourceFactory::Instance();
  // Types 4 and 6 have kind names but no reader. Like unknown types, they leave the stream at 0,
  // so the caller still has every byte of the record to skip.
  for (uint32_t type : {0u, 1u, 3u, 4u, 6u, 9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(nullptr, factory->Create(type, 32, stream)) << type;
    EXPECT_EQ(0, tvkRWtell(stream));
  }
  // Instance hands out one shared object until it is deleted. Deleting it here means the next
  // Instance starts afresh.
  delete factory;
  tvkRWclose(stream);
}

TEST_F(FactoryTest, OnlyFileBorneKindsTakeReaders) {
  // Only the file-borne data kinds accept a reader. Kinds 7 and 8 already have theirs installed,
  // while 1, 4 and 6 are refused and stay without one.
  EXPECT_FALSE(KrResourceFactory::SetReader(4, &KrTextDataResource::ReadRecord));
  EXPECT_FALSE(KrResourceFactory::SetReader(6, &KrTextDataResource::ReadRecord));
  EXPECT_FALSE(KrResourceFactory::SetReader(1, &KrTextDataResource::ReadRecord));
  EXPECT_EQ(nullptr, KrResourceFactory::GetReader(4));
  EXPECT_EQ(&KrTextDataResource::ReadRecord, KrResourceFactory::GetReader(7));
  EXPECT_EQ(&KrBinaryDataResource::ReadRecord, KrResourceFactory::GetReader(8));
}

TEST_F(FactoryTest, DeletedInstanceIsMadeAfresh) {
  KrResourceFactory* first = KrResourceFactory::Instance();
  EXPECT_EQ(first, KrResourceFactory::Instance());
  delete first;
  KrResourceFactory* second = KrResourceFactory::Instance();
  ASSERT_NE(nullptr, second);
  // Usable, and deleting it again is clean (no double free under ASan).
  Bytes body{'n', 0, 1, 0, 0, 0, 't', 0};
  tvkRWops* stream = tvkRWFromConstMem(body.data(), int(body.size()));
  KrResource* made = second->Create(7, 8, stream);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ("t", Narrow(made->AsTextData()->Text()));
  delete made;
  delete second;
  tvkRWclose(stream);
}

// --------------------------------------------------------- data records --

KrResource* ReadBody(uint32_t type, const Bytes& body) {
  // An empty body passes "" rather than body.data(), so the stream is never given a null pointer
  // for a record of size zero.
  tvkRWops* stream = tvkRWFromConstMem(body.empty() ? "" : (const void*)body.data(), int(body.size()));
  KrResourceFactory* factory = KrResourceFactory::Instance();
  KrResource* made = factory->Create(type, uint32_t(body.size()), stream);
  delete factory;
  tvkRWclose(stream);
  return made;
}

TEST_F(FactoryTest, TextRecordWithEmptyText) {
  fixture::ResourceFileWriter writer("2.0.4");
  KrResource* made = ReadBody(7, writer.TextDataBody("dir\\empty", 3, ""));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ("empty", Narrow(made->Name()));
  EXPECT_EQ(3u, made->Id());
  EXPECT_EQ(0, made->AsTextData()->Text().length);
  delete made;
}

TEST_F(FactoryTest, BinaryRecordOfSizeZeroHasDataOfSizeZero) {
  fixture::ResourceFileWriter writer("2.0.4");
  KrResource* made = ReadBody(8, writer.BinaryDataBody("nothing", 1, Bytes()));
  ASSERT_NE(nullptr, made);
  KrBinaryDataResource* binary = made->AsBinaryData();
  EXPECT_EQ(0u, binary->Size());
  // A zero-byte record still yields a non-null Data pointer. A LoadFile after it returns false and
  // keeps the size at 0.
  EXPECT_NE(nullptr, binary->Data());
  // Loaded from the file already: a later LoadFile changes nothing.
  EXPECT_FALSE(binary->LoadFile("/etc/hostname"));
  EXPECT_EQ(0u, binary->Size());
  delete made;
}

TEST_F(FactoryTest, EveryTruncatedDataRecordIsRefused) {
  fixture::ResourceFileWriter writer("2.0.4");
  Bytes text = writer.TextDataBody("name", 1, "text");
  Bytes binary = writer.BinaryDataBody("name", 1, Bytes{1, 2, 3, 4, 5});
  // Every proper prefix, from 0 bytes up to one byte short, must give null. This shows each field
  // is checked against the bytes that remain.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_EQ(nullptr, ReadBody(7, Bytes(text.begin(), text.begin() + cut))) << cut;
  }
  for (size_t cut = 0; cut < binary.size(); ++cut) {
    EXPECT_EQ(nullptr, ReadBody(8, Bytes(binary.begin(), binary.begin() + cut))) << cut;
  }
  // A count far beyond the record is refused before any allocation.
  ByteWriter hostile;
  // The record is "n" (2 bytes), id (4), count (4) and 16 filler bytes, 26 in all. Its count of
  // 0xFFFFFFF0 far exceeds that, so it is refused.
  hostile.ZeroTerminated("n").LE32(1).LE32(0xFFFFFFF0u).Fill(0, 16);
  EXPECT_EQ(nullptr, ReadBody(8, hostile.Data()));
}

// ------------------------------------------------------------ text data --

TEST(KrTextDataResourceTest, GetLinesCutsAtNewlines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{"a\n\nb\n", {"a", "", "b"}}, Case{"a", {"a"}}, Case{"", {}},
                        Case{"\n", {""}}, Case{"x\r\ny", {"x\r", "y"}}, Case{"\n\nz", {"", "", "z"}}}) {
    KrTextDataResource resource{tvkString("t")};
    // GetLines appends to what the array already holds; "kept" must survive at index 0. It splits
    // at '\n' only, so "\r" stays in the line. A trailing newline adds no empty last line, so
    // "a\n\nb\n" gives "a", "", "b", and empty text gives no lines.
    resource.Text() = tvkString(c.text);
    GlGrowArray<tvkString> lines;
    lines.PushBack(tvkString("kept"));
    resource.GetLines(lines);
    ASSERT_EQ(int(c.lines.size()) + 1, lines.Count()) << c.text;
    EXPECT_EQ("kept", Narrow(lines[0]));
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(c.lines[i], Narrow(lines[int(i) + 1]));
  }
}

TEST(KrTextDataResourceTest, LoadTextFileReadsLongLinesWhole) {
  std::string path = fixture::TemporaryPath("text_data");
  std::string content = std::string(3000, 'x') + "\nshort\n";
  ByteWriter file;
  file.Text(content);
  ASSERT_TRUE(file.SaveToFile(path));
  KrTextDataResource resource{tvkString("t")};
  // A 3000-character line comes back whole, followed by "short" and the final newline.
  ASSERT_TRUE(resource.LoadTextFile(path.c_str()));
  EXPECT_EQ(content, Narrow(resource.Text()));
  // A missing file returns false and leaves the text with length 0.
  EXPECT_FALSE(resource.LoadTextFile((path + ".missing").c_str()));
  EXPECT_EQ(0, resource.Text().length);
  remove(path.c_str());
}

TEST(KrBinaryDataResourceTest, LoadFileTakesTheWholeFileOnce) {
  std::string path = fixture::TemporaryPath("binary_data");
  Bytes content;
  // The bytes are i * 31 cut to 8 bits; for example, i = 9 gives 279, stored as 23.
  for (int i = 0; i < 1000; ++i) content.push_back(uint8_t(i * 31));
  ByteWriter file;
  file.Raw(content);
  ASSERT_TRUE(file.SaveToFile(path));
  KrBinaryDataResource resource{tvkString("b")};
  EXPECT_FALSE(resource.LoadFile((path + ".missing").c_str()));
  ASSERT_TRUE(resource.LoadFile(path.c_str()));
  EXPECT_EQ(content, Bytes(resource.Data(), resource.Data() + resource.Size()));
  // A second LoadFile on a loaded resource returns false, even for a readable file.
  EXPECT_FALSE(resource.LoadFile(path.c_str()));

  std::string emptyPath = fixture::TemporaryPath("binary_empty");
  // A ByteWriter with nothing in it saves a zero-length file. Loading it succeeds, with size 0.
  ASSERT_TRUE(ByteWriter().SaveToFile(emptyPath));
  KrBinaryDataResource empty{tvkString("e")};
  EXPECT_TRUE(empty.LoadFile(emptyPath.c_str()));
  EXPECT_EQ(0u, empty.Size());
  remove(path.c_str());
  remove(emptyPath.c_str());
}

}  // namespace
