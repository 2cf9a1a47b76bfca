// Game variables: the record, its stream head, declaration texts and
// DeclareVariable's storage in script memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "game/VariableDeclaration.h"
#include "interpreter/script_services.h"
#include "platform/tvkLog.h"
#include "tests/fixture/SavedVariablesWriter.h"
#include "tests/fixture/StoredStringWriter.h"

using namespace interp;

namespace {

// Records every text given to the interpreter and every name taken out of
// it; the answer for each text can be chosen.
struct DeclarationLog {
  // Each declaration text handed to Compile, in the order the calls came.
  std::vector<std::string> texts;
  // Each name handed to Forget; ClearGame's order is not relied on, so one test sorts these before
  // comparing.
  std::vector<std::string> forgotten;
  // The value of script_declaring seen inside each Compile call, kept so a test can check that the
  // flag is up only while a text compiles.
  std::vector<int> flagWhileCompiling;
  // What Compile answers; setting it false makes every declaration text fail, as in
  // ARefusedTextLeavesNoRecordAndNoStorage.
  bool accept = true;
};
// The hooks are plain functions that get only a text or a name, so they reach the current log
// through this pointer; it is set only while a RecordedDeclarations lives, so only one may live at
// a time.
DeclarationLog* gLog = nullptr;

// Installs Compile and Forget as the declaration hooks for its lifetime and puts back whatever
// hooks were there before, so tests without it reach the interpreter.
class RecordedDeclarations {
 public:
  RecordedDeclarations() {
    gLog = &log;
    // SetVariableDeclarationHooks answers the hooks it replaced; they are kept for the destructor.
    previous_ = SetVariableDeclarationHooks({&Compile, &Forget});
  }
  ~RecordedDeclarations() {
    // The earlier hooks go back before the log pointer is cleared, so no hook of this object is
    // left installed with gLog null.
    SetVariableDeclarationHooks(previous_);
    gLog = nullptr;
  }
  DeclarationLog log;

 private:
  static bool Compile(const char* text) {
    gLog->texts.push_back(text);
    gLog->flagWhileCompiling.push_back(script_declaring);
    return gLog->accept;
  }
  static void Forget(const char* name) { gLog->forgotten.push_back(name); }
  VariableDeclarationHooks previous_;
};

// Replaces the first "@ A" with "@ " and the address in decimal, e.g. "long score @ A;" with 8192
// gives "long score @ 8192;"; every text passed here must hold "@ A".
std::string WithAddress(const char* text, script_addr_t address) {
  std::string result = text;
  size_t at = result.find("@ A");
  return result.replace(at, 3, "@ " + std::to_string(address));
}

// ==== Texts and sizes ====

TEST(VariableDeclaration, TextAndSizeOfEveryTypeSingleAndArray) {
  // One type code and count with the text and byte size expected for them.
  struct Case {
    const char* name;
    int type;
    int count;
    const char* text;  // "@ A" stands for the binding to the address
    uint32_t size;
  } cases[] = {
      {"score", 0, 0, "long score @ A;", 4},
      {"lives", 0, 3, "long lives[3] @ A;", 12},
      {"speed", 1, 0, "double speed @ A;", 8},
      {"speeds", 1, 10, "double speeds[10] @ A;", 80},
      {"player", 2, 0, "char player[256] @ A;", 256},
      {"names", 2, 3, "char names[3][256] @ A;", 768},
      {"neg", 0, -4, "long neg @ A;", 4},
  };
  // Sizes follow element size times count: type 0 with count 3 gives 3 × 4 = 12, type 1 with 10
  // gives 80, and type 2 holds 256 bytes per element; a count of 0 or below, such as -4, declares
  // a single value.
  for (const Case& c : cases) {
    EXPECT_EQ(VariableDeclarationText(c.name, c.type, c.count, 8192), WithAddress(c.text, 8192)) << c.name;
    EXPECT_EQ(VariableValueSize(c.type, c.count), c.size) << c.name;
  }
  // An unknown type code gives no text and no size.
  EXPECT_EQ(VariableDeclarationText("odd", 3, 0, 8192), "");
  EXPECT_EQ(VariableValueSize(3, 0), 0u);
  // 0x7FFFFFFF elements of 256 bytes would need about 512 GiB, beyond 32 bits, so the size
  // answered is 0.
  EXPECT_EQ(VariableValueSize(2, 0x7FFFFFFF), 0u);  // too large to keep
}

// Each declaration compiles a text bound to the address of fresh storage in script memory, and the
// record keeps type, count, group and size without owning that storage.
TEST(VariableDeclaration, DeclaresABoundTextAndKeepsZeroedStorage) {
  RecordedDeclarations declarations;
  GameControl controller;
  struct Case {
    const char* name;
    int type;
    int count;
    const char* text;
    uint32_t size;
  } cases[] = {
      {"speeds", 1, 10, "double speeds[10] @ A;", 80},
      {"player", 2, 0, "char player[256] @ A;", 256},
      {"score", 0, 0, "long score @ A;", 4},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(controller.DeclareVariable(tvkString(c.name, 0), c.type, c.count, tvkString("best", 0))) << c.name;
    const stVarInfo* info = controller.variables.Find(tvkString(c.name, 0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, c.type);
    EXPECT_EQ(info->count, c.count);
    EXPECT_TRUE(info->group == "best");
    EXPECT_EQ(info->size, c.size);
    EXPECT_EQ(info->ownsData, 0);
    EXPECT_EQ(declarations.log.texts.back(), WithAddress(c.text, info->data)) << c.name;
    // script_translate gives a host pointer for the whole range, checked not null before every
    // byte is read as 0.
    unsigned char* value = static_cast<unsigned char*>(script_translate(info->data, c.size));
    ASSERT_NE(value, nullptr);
    for (uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(value[i], 0) << c.name << " byte " << i;
  }
  // Every Compile call saw script_declaring at 1, and DeclareVariable lowers it again afterwards.
  for (int flag : declarations.log.flagWhileCompiling) EXPECT_EQ(flag, 1);
  EXPECT_EQ(script_declaring, 0);
}

// Reserved names, the empty name among them, are refused before any text is built.
TEST(VariableDeclaration, ReservedAndMalformedNamesAreRefusedWithoutAText) {
  RecordedDeclarations declarations;
  GameControl controller;
  const char* reserved[] = {"x",         "y",       "xprevious", "yprevious", "width",
                            "height",    "r",       "g",         "b",         "transp",
                            "pathpos",   "animpos", "animindex", "nframes",   "angle",
                            "directional_velocity", "xvelocity", "yvelocity", "xscreen",
                            "yscreen",   "text",    "frame",     "xmouse",    "ymouse",
                            "musicvol",  ""};
  for (const char* name : reserved) {
    EXPECT_FALSE(controller.DeclareVariable(tvkString(name, 0), 0, 0, tvkString())) << name;
  }
  // Each malformed name is logged under "GAME" with the name in the message.
  tvkLogCapture capture;
  const char* malformed[] = {"a; b", "1st", "int", "two words", "x[2]"};
  for (const char* name : malformed) {
    EXPECT_FALSE(controller.DeclareVariable(tvkString(name, 0), 0, 0, tvkString())) << name;
    EXPECT_TRUE(capture.Contains("GAME", name)) << name;
  }
  EXPECT_FALSE(controller.DeclareVariable(tvkString("odd", 0), 3, 0, tvkString()));
  // None of the refusals reached Compile, and no record was kept.
  EXPECT_TRUE(declarations.log.texts.empty());
  EXPECT_EQ(controller.variables.numItems, 0);
  // Names only resembling reserved ones, or starting with an underscore and holding a digit later,
  // are accepted.
  EXPECT_TRUE(controller.DeclareVariable(tvkString("pathxpos", 0), 0, 0, tvkString()));
  EXPECT_TRUE(controller.DeclareVariable(tvkString("_x2", 0), 0, 0, tvkString()));
  EXPECT_EQ(controller.variables.numItems, 2);
}

// A second declaration of a name forgets the old name once, replaces the record in place and frees
// the old storage.
TEST(VariableDeclaration, DeclaringAgainReplacesTheRecordAndGivesTheOldStorageBack) {
  RecordedDeclarations declarations;
  GameControl controller;
  uint32_t blocksBefore = script_memory().live_blocks();
  ASSERT_TRUE(controller.DeclareVariable(tvkString("score", 0), 0, 0, tvkString("A", 0)));
  ASSERT_TRUE(controller.DeclareVariable(tvkString("score", 0), 1, 4, tvkString("B", 0)));
  const stVarInfo* info = controller.variables.Find(tvkString("score", 0));
  EXPECT_EQ(controller.variables.numItems, 1);
  EXPECT_EQ(info->type, 1);
  EXPECT_EQ(info->size, 32u);
  EXPECT_TRUE(info->group == "B");
  ASSERT_EQ(declarations.log.forgotten.size(), 1u);
  EXPECT_EQ(declarations.log.forgotten[0], "score");
  // One block more than before, not two: the first declaration's storage was given back.
  EXPECT_EQ(script_memory().live_blocks(), blocksBefore + 1);
  // Type 1 with count 4 is 4 × 8 = 32 bytes, declared as "double score[4]" at the new address.
  EXPECT_EQ(declarations.log.texts.back(), "double score[4] @ " + std::to_string(info->data) + ";");
}

// A text the interpreter refuses leaves neither a record nor a live block behind.
TEST(VariableDeclaration, ARefusedTextLeavesNoRecordAndNoStorage) {
  RecordedDeclarations declarations;
  GameControl controller;
  uint32_t blocksBefore = script_memory().live_blocks();
  declarations.log.accept = false;
  EXPECT_FALSE(controller.DeclareVariable(tvkString("score", 0), 0, 0, tvkString()));
  EXPECT_EQ(declarations.log.texts.size(), 1u);
  EXPECT_EQ(controller.variables.numItems, 0);
  EXPECT_EQ(script_memory().live_blocks(), blocksBefore);
}

// ClearGame forgets every declared name and frees all their storage, bringing the block count
// back.
TEST(VariableDeclaration, ClearingTheGameForgetsEveryNameAndItsStorage) {
  RecordedDeclarations declarations;
  GameControl controller;
  uint32_t blocksBefore = script_memory().live_blocks();
  ASSERT_TRUE(controller.DeclareVariable(tvkString("alpha", 0), 0, 0, tvkString()));
  ASSERT_TRUE(controller.DeclareVariable(tvkString("names", 0), 2, 2, tvkString()));
  EXPECT_EQ(script_memory().live_blocks(), blocksBefore + 2);
  controller.ClearGame();
  EXPECT_EQ(controller.variables.numItems, 0);
  EXPECT_EQ(script_memory().live_blocks(), blocksBefore);
  std::vector<std::string> forgotten = declarations.log.forgotten;
  std::sort(forgotten.begin(), forgotten.end());
  EXPECT_EQ(forgotten, (std::vector<std::string>{"alpha", "names"}));
}

// With no hooks installed the declaration text is compiled by the interpreter itself, and the flag
// still ends at 0.
TEST(VariableDeclaration, WithoutHooksTheTextGoesToTheInterpreter) {
  GameControl controller;
  EXPECT_TRUE(controller.DeclareVariable(tvkString("lives", 0), 0, 0, tvkString()));
  EXPECT_EQ(script_declaring, 0);
  EXPECT_NE(controller.variables.Find(tvkString("lives", 0)), nullptr);
}

// ==== The record ====

// A record owning a value of the given bytes.
stVarInfo OwningRecord(const char* name, const std::vector<unsigned char>& bytes) {
  // Reading begins 10 bytes into the written image; Read takes the head, one 32-bit word is
  // skipped, and ReadData takes the value into a buffer the record owns.
  fixture::SavedVariablesFile file;
  fixture::SavedVariableRecord record;
  record.name = name;
  record.value = bytes;
  file.records.push_back(record);
  fixture::Bytes image = fixture::WriteSavedVariables(file);
  tvkRWops* stream = tvkRWFromConstMem(image.data() + 10, int(image.size() - 10));
  // Strings are read scrambled, matching what the writer produces; the caller's setting is
  // restored before returning.
  bool scrambled = AreStringsScrambled();
  SetStringsScrambled(true);
  stVarInfo info;
  EXPECT_TRUE(info.Read(stream, true));
  StreamReadLE32(stream);
  EXPECT_TRUE(info.ReadData(stream));
  SetStringsScrambled(scrambled);
  tvkRWclose(stream);
  return info;
}

TEST(VariableRecord, AssignmentCopiesOwnedValuesAndSharesForeignOnes) {
  script_addr_t storage = 0;
  // Binds 4 bytes of host memory to a script address written into storage, so the record can point
  // at memory it does not own.
  unsigned char* bytes = static_cast<unsigned char*>(script_bind_host_variable(4, &storage));
  memcpy(bytes, "\x01\x02\x03\x04", 4);
  stVarInfo declared(tvkString("score", 0), 0, 0, tvkString("A", 0), storage, 4);

  stVarInfo shared;
  shared = declared;  // neither owns: the address is shared
  EXPECT_EQ(shared.data, storage);
  EXPECT_EQ(shared.ownsData, 0);

  stVarInfo owned = OwningRecord("score", {9, 9, 9, 9});
  ASSERT_EQ(owned.ownsData, 1);
  script_addr_t ownBuffer = owned.data;
  owned = declared;  // same size: the own buffer keeps and takes the bytes
  EXPECT_EQ(owned.data, ownBuffer);
  EXPECT_EQ(memcmp(owned.Value(), "\x01\x02\x03\x04", 4), 0);
  bytes[0] = 7;
  EXPECT_EQ(owned.Value()[0], 1);  // a copy, not the storage

  stVarInfo copy(owned);  // a copy of an owning record owns another buffer
  EXPECT_EQ(copy.ownsData, 1);
  EXPECT_NE(copy.data, owned.data);
  EXPECT_EQ(memcmp(copy.Value(), owned.Value(), 4), 0);

  copy = copy;  // itself: nothing happens
  EXPECT_EQ(copy.ownsData, 1);
  EXPECT_EQ(copy.Value()[3], 4);
  // Bound storage stays live until released here.
  script_release_host_variable(storage);
}

// A record pointing at 4 bytes it does not own, given an 8-byte value, must take its own buffer
// instead of writing through the foreign address.
TEST(VariableRecord, ALargerValueNeverRunsOverStorageTheRecordDoesNotOwn) {
  script_addr_t storage = 0;
  unsigned char* bytes = static_cast<unsigned char*>(script_bind_host_variable(8, &storage));
  memset(bytes, 0x55, 8);
  stVarInfo small(tvkString("v", 0), 0, 0, tvkString(), storage, 4);
  stVarInfo big = OwningRecord("v", {1, 2, 3, 4, 5, 6, 7, 8});
  small = big;
  // All 8 bytes are checked, including the 4 past the record's own size, so a spill into
  // neighbouring memory would show.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 0x55) << i;
  EXPECT_EQ(small.ownsData, 1);
  EXPECT_EQ(small.size, 8u);
  EXPECT_EQ(small.Value()[7], 8);
  script_release_host_variable(storage);
}

// The group and the data address play no part in equality.
TEST(VariableRecord, EqualityComparesNameTypeCountAndSizeOnly) {
  stVarInfo a(tvkString("v", 0), 1, 2, tvkString("A", 0), 0, 16);
  stVarInfo b(tvkString("v", 0), 1, 2, tvkString("B", 0), 4096, 16);
  EXPECT_TRUE(a == b);
  stVarInfo differentType(tvkString("v", 0), 0, 2, tvkString("A", 0), 0, 16);
  stVarInfo differentCount(tvkString("v", 0), 1, 3, tvkString("A", 0), 0, 16);
  stVarInfo differentSize(tvkString("v", 0), 1, 2, tvkString("A", 0), 0, 24);
  stVarInfo differentName(tvkString("w", 0), 1, 2, tvkString("A", 0), 0, 16);
  EXPECT_FALSE(a == differentType);
  EXPECT_FALSE(a == differentCount);
  EXPECT_FALSE(a == differentSize);
  EXPECT_FALSE(a == differentName);
}

// The head is the name as a stored string, the type as one byte, count and size as little-endian
// 32-bit words, then the group; no value and no address.
TEST(VariableRecord, HeadIsWrittenFieldByFieldWithScrambledStrings) {
  stVarInfo info(tvkString("speeds", 0), 1, 10, tvkString("level", 0), 0, 80);
  bool scrambled = AreStringsScrambled();
  SetStringsScrambled(false);  // writing scrambles whatever reading does
  tvkRWops* stream = tvkRWFromMem(nullptr, 0);
  info.Write(stream);
  int size = 0;
  unsigned char* written = TakeMemStreamBuffer(stream, &size);
  tvkRWclose(stream);
  fixture::ByteWriter expected;
  fixture::WriteStoredString(expected, "speeds");
  expected.U8(1).LE32(10).LE32(80);
  fixture::WriteStoredString(expected, "level");
  // Sizes are compared first so the memcmp below never reads past either buffer.
  ASSERT_EQ(size_t(size), expected.Size());
  EXPECT_EQ(memcmp(written, expected.Data().data(), expected.Size()), 0);

  // Reading back with scrambling on matches the scrambled strings the writer put out.
  SetStringsScrambled(true);
  tvkRWops* back = tvkRWFromConstMem(written, size);
  stVarInfo read;
  ASSERT_TRUE(read.Read(back, true));
  EXPECT_TRUE(read == info);
  EXPECT_TRUE(read.group == "level");
  // The head carries no address, so a record read from it points nowhere until its value is read.
  EXPECT_EQ(read.data, 0u);
  tvkRWclose(back);
  // The buffer taken out of the memory stream belongs to the caller and is freed with MemFree.
  MemFree(written);
  SetStringsScrambled(scrambled);
}

// A claimed size near 2 GiB against a 16-byte stream must be refused before any script memory is
// allocated, so the live block count stays the same.
TEST(VariableRecord, AValueLongerThanTheStreamIsRefusedBeforeAllocating) {
  uint32_t blocksBefore = script_memory().live_blocks();
  unsigned char bytes[16] = {};
  tvkRWops* stream = tvkRWFromConstMem(bytes, sizeof bytes);
  stVarInfo info(tvkString("v", 0), 2, 0, tvkString(), 0, 0x7FFFFF00u);
  EXPECT_FALSE(info.ReadData(stream));
  EXPECT_EQ(script_memory().live_blocks(), blocksBefore);
  tvkRWclose(stream);
}

}  // namespace
