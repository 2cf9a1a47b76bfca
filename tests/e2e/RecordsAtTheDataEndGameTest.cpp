// Games that file one record (an actor record, one loaded by its region,
// one with a tile layer; an action table, a script, a path; a vault
// record; an embedded file) at or near the end of the game data, or where
// no stream can stand, and ask for it on every frame:
// - at the end, one byte past it, 2^31 - 1, 2^31 and 2^32 - 1 (carried
//   round past 2^32 by the stream's place in its file, the last one would
//   land before the stream) the record is outside the data, all alike:
//   left out (an actor is not made), said once as a warning naming it by
//   the name it is filed under, in the one message its kind has for that,
//   and the game plays on;
// - one byte before the end the record is there but cut: it is refused by
//   that name and the game plays on, but for an actor record, whose damage
//   ends the game with its reason;
// - where the game stream ends (an embedded file of bytes that are no text
//   follows) a record is read from bytes not its own: what is said of it
//   names it as it is filed, never by what those bytes hold.
// Whatever the offset, every message is printable text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "platform/tvkLog.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/RecordsAskedForEveryFrame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/IndexOffsetGame.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::BallTableAskedForEveryFrame;
using e2e::BoxRunningEveryFrame;
using e2e::ComesAndGoes;
using e2e::PathAskedForEveryFrame;
using e2e::ScriptAskedForEveryFrame;

constexpr int kFrames = 30;

// A green "ball" is made every frame (and stays): made once, it shows.
fixture::GameSpec BallMadeEveryFrame() {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, e2e::kGreen);
  fixture::GameSpec spec = BoxRunningEveryFrame(
      "CreateActor(\"ball\", \"\", \"(none)\", \"(none)\", 200, 100, 1);", {ball});
  return spec;
}

// "disc", a sprite actor whose image is the vault's record "disc", comes and
// goes every frame.
fixture::GameSpec DiscImageAskedForEveryFrame() {
  fixture::ActorRecordSpec disc;
  disc.name = "disc";
  disc.originX = 200;
  disc.originY = 100;
  return BoxRunningEveryFrame(ComesAndGoes("disc"), {disc});
}

// An actor its region loads at the start, and a canvas actor that carries
// a tile layer, loaded so too; neither is asked for again.
fixture::GameSpec BallInTheRegion() {
  return BoxRunningEveryFrame("", {fixture::SolidCanvasActor("ball", 200, 100, 10, 10, e2e::kGreen)});
}

fixture::GameSpec TiledBallInTheRegion() {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, e2e::kGreen);
  ball.hasTile = true;
  return BoxRunningEveryFrame("", {ball});
}

// The script opens the embedded file "notes.txt" every frame.
fixture::GameSpec EmbeddedFileOpenedEveryFrame() {
  return BoxRunningEveryFrame("FILE* notes = fopen(\"notes.txt\", \"rb\"); if (notes) fclose(notes);");
}

const fixture::Bytes kNotes = {'h', 'e', 'l', 'l', 'o'};

// An embedded file laid right after the game stream, whose bytes read as
// stored strings of three bytes that are no text, again and again: a record
// said to stand where the stream ends reads names and counts of them.
fixture::Bytes JunkAfterTheStream() {
  fixture::Bytes junk;
  for (int i = 0; i < 64; ++i) junk.insert(junk.end(), {0x03, 0x00, 0x00, 0xA7, 0x37, 0x24});
  return junk;
}

// Where the entry that files the record lies.
enum class Filed {
  kGameStream,  // an index of the game stream: offsets from the stream's start
  kVault,       // the vault's index: positions in the file
  kFileTable,   // the embedded-file table: offsets from the files' base
};

struct Kind {
  const char* what;
  fixture::GameSpec (*spec)();
  Filed filed;
  const char* index;  // the game stream's field (kGameStream)
  const char* entry;  // the entry given the offset
  const char* tag;
  // The names the entry answers to (a refusal names the record by one).
  std::vector<std::string> names;
  // Damage of its record ends the game (with its reason) instead of
  // leaving the record out.
  bool damageEndsGame;
};

const Kind kKinds[] = {
    {"an actor record", BallMadeEveryFrame, Filed::kGameStream, "actor table", "ball.0", "ACTOR", {"ball", "ball.0"},
     true},
    {"an actor record its region loads", BallInTheRegion, Filed::kGameStream, "actor table", "ball.0", "ACTOR",
     {"ball", "ball.0"}, true},
    {"an actor record with a tile layer", TiledBallInTheRegion, Filed::kGameStream, "actor table", "ball.0", "ACTOR",
     {"ball", "ball.0"}, true},
    {"an action table", BallTableAskedForEveryFrame, Filed::kGameStream, "action index", "ball", "ACTION", {"ball"},
     false},
    {"a path", PathAskedForEveryFrame, Filed::kGameStream, "path index", "path1", "LOAD", {"path1"}, false},
    {"a script", ScriptAskedForEveryFrame, Filed::kGameStream, "script index", "far", "SCRIPT", {"far"}, false},
    {"a vault record", DiscImageAskedForEveryFrame, Filed::kVault, "", "disc", "VAULT", {"disc"}, false},
    {"an embedded file", EmbeddedFileOpenedEveryFrame, Filed::kFileTable, "", "notes.txt", "FILES", {"notes.txt"},
     false},
};

// Offsets by the end of the data, or by the end of the game stream (end +
// delta), or given as they stand.
enum class From { kDataEnd, kStreamEnd, kNothing };

struct Offset {
  const char* what;
  int64_t delta;
  From from;
};

const Offset kBeforeTheEnd = {"the end - 1", -1, From::kDataEnd};
const Offset kAtTheStreamEnd = {"the game stream's end", 0, From::kStreamEnd};
const Offset kOutside[] = {
    {"the end", 0, From::kDataEnd},           {"the end + 1", 1, From::kDataEnd},
    {"2^31 - 1", 0x7FFFFFFF, From::kNothing}, {"2^31", int64_t(0x80000000), From::kNothing},
    {"2^32 - 1", int64_t(0xFFFFFFFF), From::kNothing},
};

uint32_t Place(const Offset& offset, int64_t dataEnd, int64_t streamEnd) {
  int64_t from = offset.from == From::kDataEnd ? dataEnd : offset.from == From::kStreamEnd ? streamEnd : 0;
  return uint32_t(from + offset.delta);
}

std::string WriteWithEntryInTheStream(const Kind& kind, const Offset& offset, const std::string& file) {
  fixture::GameSpec spec = kind.spec();
  int64_t end = fixture::DataEndFromStream(spec);
  EXPECT_GT(end, 1);
  uint32_t at = Place(offset, end, fixture::GameStreamEnd(spec));
  bool found = false;
  fixture::GameFileWriter game = fixture::MinimalGameWithIndexOffsets(spec, {{kind.index, kind.entry, at}}, &found);
  EXPECT_TRUE(found);
  if (offset.from == From::kStreamEnd) game.AddFile("junk.bin", JunkAfterTheStream());
  return found ? e2e::WriteGame(game, file) : "";
}

// Vault positions count from the file's start; the entry's bytes are the
// same whatever the position, so one build tells where the file ends.
std::string WriteWithEntryInTheVault(const Kind& kind, const Offset& offset, const std::string& file) {
  bool junk = offset.from == From::kStreamEnd;
  fixture::GameFileWriter sized = fixture::MinimalGameOf(kind.spec());
  sized.Vault().AddIndexEntry(kind.entry, 0);
  if (junk) sized.AddFile("junk.bin", JunkAfterTheStream());
  int64_t end = int64_t(sized.Build().size());
  // The files begin where the stream ends.
  int64_t streamEnd = sized.Container().FilesBase();
  fixture::GameFileWriter game = fixture::MinimalGameOf(kind.spec());
  game.Vault().AddIndexEntry(kind.entry, Place(offset, end, streamEnd));
  if (junk) game.AddFile("junk.bin", JunkAfterTheStream());
  return e2e::WriteGame(game, file);
}

std::string WriteWithEntryInTheFileTable(const Kind& kind, const Offset& offset, const std::string& file) {
  fixture::GameFileWriter game = fixture::MinimalGameOf(kind.spec());
  game.AddFile(kind.entry, kNotes);
  fixture::Bytes bytes = game.Build();
  int64_t base = game.Container().FilesBase();
  int64_t end = int64_t(bytes.size()) - base;
  // The table, read as a file's bytes, stands for what follows the stream.
  uint32_t at = Place(offset, end, int64_t(game.Container().TableStart()) - base);
  bool found = fixture::GiveEmbeddedFileOffset(bytes, game.Container(), kind.entry, at);
  EXPECT_TRUE(found);
  std::string path = ::testing::TempDir() + file + ".game";
  EXPECT_TRUE(fixture::ByteWriter().Raw(bytes).SaveToFile(path));
  return found ? path : "";
}

// The game of the kind with its entry at the offset, written; "" when the
// fixture could not place it (a failure is recorded).
std::string WriteGameWithEntryAt(const Kind& kind, const Offset& offset, const std::string& file) {
  switch (kind.filed) {
    case Filed::kGameStream: return WriteWithEntryInTheStream(kind, offset, file);
    case Filed::kVault: return WriteWithEntryInTheVault(kind, offset, file);
    case Filed::kFileTable: return WriteWithEntryInTheFileTable(kind, offset, file);
  }
  return "";
}

bool IsPrintableText(const std::string& text) {
  for (unsigned char c : text)
    if (!(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F))) return false;
  return true;
}

// The text with every run of digits as one '#': messages that differ only
// in the offsets they give are the same message.
std::string WithoutNumbers(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i];
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

bool NamesTheRecord(const Kind& kind, const std::string& text) {
  for (const std::string& name : kind.names)
    if (text.find("\"" + name + "\"") != std::string::npos) return true;
  return false;
}

struct Played {
  harness::RunResult run;
  std::vector<tvkLogEntry> shown;  // at the default level: warnings and worse
  std::string said;                // the shown lines, for failure messages
};

Played Play(const Kind& kind, const Offset& offset, int number) {
  Played played;
  std::string path = WriteGameWithEntryAt(kind, offset, "records-at-the-end-" + std::to_string(number));
  if (path.empty()) return played;
  tvkLogCapture log;
  played.run = e2e::PlayGame(path, kFrames, {kFrames});
  for (const tvkLogEntry& entry : log.Entries()) {
    EXPECT_TRUE(IsPrintableText(entry.text)) << entry.tag << ": " << entry.text;
    if (entry.level > TVK_LOG_WARNING) continue;
    played.shown.push_back(entry);
    played.said += entry.tag + ": " + entry.text + "\n";
  }
  EXPECT_TRUE(IsPrintableText(played.run.damage)) << played.run.damage;
  return played;
}

// The box plays on where it stands: nothing moved it; no ball was made.
void ExpectPlayedOnUntouched(const harness::RunResult& run) {
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));
  ASSERT_EQ(run.framesRun, kFrames);
  ASSERT_EQ(run.screens.count(kFrames), 1u);
  e2e::Area box = e2e::AreaOf(run.screens.at(kFrames), e2e::kRed);
  EXPECT_EQ(box.xmin, 10);
  EXPECT_EQ(box.ymin, 20);
  EXPECT_EQ(box.pixels, 30 * 40);
  EXPECT_EQ(e2e::AreaOf(run.screens.at(kFrames), e2e::kGreen).pixels, 0);
}

// The record refused as outside the data; its message, numbers taken out,
// in *message.
void ExpectLeftOutAsOutside(const Kind& kind, const Offset& offset, int number, std::string* message) {
  Played played = Play(kind, offset, number);
  ASSERT_NO_FATAL_FAILURE(ExpectPlayedOnUntouched(played.run));
  ASSERT_EQ(played.shown.size(), 1u) << played.said;
  const tvkLogEntry& refusal = played.shown[0];
  EXPECT_EQ(refusal.level, TVK_LOG_WARNING) << played.said;
  EXPECT_EQ(refusal.tag, kind.tag) << played.said;
  EXPECT_TRUE(NamesTheRecord(kind, refusal.text)) << played.said;
  *message = WithoutNumbers(refusal.text);
}

TEST(RecordsAtTheDataEndGame, AtOrPastTheEndARecordIsOutsideTheDataAndLeftOutAlikeSaidOnceByItsIndexName) {
  int number = 0;
  for (const Kind& kind : kKinds) {
    std::map<std::string, std::string> messageAt;  // by offset, numbers taken out
    for (const Offset& offset : kOutside) {
      SCOPED_TRACE(std::string(kind.what) + " at " + offset.what);
      ExpectLeftOutAsOutside(kind, offset, number++, &messageAt[offset.what]);
    }
    // One treatment: the same message wherever outside the record is.
    SCOPED_TRACE(kind.what);
    for (const auto& at : messageAt) EXPECT_EQ(at.second, messageAt.begin()->second) << "at " << at.first;
  }
}

TEST(RecordsAtTheDataEndGame, OneByteBeforeTheEndTheCutRecordIsRefusedByItsIndexName) {
  int number = 100;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(std::string(kind.what) + " at " + kBeforeTheEnd.what);
    Played played = Play(kind, kBeforeTheEnd, number++);
    if (kind.damageEndsGame) {
      // The reason the game ends with is the player's own, whole.
      ASSERT_TRUE(played.run.opened) << played.run.output;
      EXPECT_EQ(played.run.exitCode, 1);
      EXPECT_EQ(played.run.damage.rfind("The game data is damaged: ", 0), 0u) << played.run.damage;
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectPlayedOnUntouched(played.run));
    ASSERT_EQ(played.shown.size(), 1u) << played.said;
    EXPECT_EQ(played.shown[0].tag, kind.tag) << played.said;
    EXPECT_TRUE(NamesTheRecord(kind, played.shown[0].text)) << played.said;
  }
}

TEST(RecordsAtTheDataEndGame, ReadWhereTheGameStreamEndsARecordIsNamedAsItIsFiledOnly) {
  int number = 200;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(std::string(kind.what) + " at " + kAtTheStreamEnd.what);
    Played played = Play(kind, kAtTheStreamEnd, number++);
    ASSERT_TRUE(played.run.opened) << played.run.output;
    if (!kind.damageEndsGame || played.run.damage.empty()) {
      ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(played.run, kFrames));
    } else {
      EXPECT_EQ(played.run.damage.rfind("The game data is damaged: ", 0), 0u) << played.run.damage;
    }
    for (const tvkLogEntry& line : played.shown) EXPECT_TRUE(NamesTheRecord(kind, line.text)) << played.said;
  }
}

}  // namespace
