// A text actor whose font record is indexed as "font" while the font body
// inside it names itself "letters": the player finds it by the record's
// name, and a script that changes the text every frame must not make the
// player read that record again at each change. The drawn text stays the
// font's letter bitmaps laid side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "actors/ActionKinds.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/LetterFont.h"
#include "tests/fixture/ScreenGame.h"

namespace {

constexpr int kFrames = 20;
constexpr int kTextLeft = 40;  // the view stands at the origin
constexpr int kTextTop = 60;
constexpr fixture::LetterFontLayout kLayout = {2, 12, 18, 0xFFFFFF};
constexpr const char* kRecordName = "font";
constexpr const char* kBodyName = "letters";
// Every frame's Draw Actor script changes the text, to one of two strings of
// the same width (the widget stays) on alternate frames.
constexpr const char* kRetell = "if (frame % 2) strcpy(text, \"AB\"); else strcpy(text, \"BA\");";

fixture::GameFileWriter RenamedFontGame() {
  fixture::ActorRecordSpec label;
  label.name = "label";
  label.originX = kTextLeft;
  label.originY = kTextTop;
  label.hasText = true;
  label.text.text = "A";
  label.text.font = kRecordName;
  fixture::GameSpec spec = fixture::ScreenGameWith({label});
  spec.scripts.push_back({"retell", kRetell, {}});
  fixture::ActionTable table;
  table.name = "label";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("retell").Data());
  spec.actions.push_back(table);

  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  fixture::ResourceFileWriter& vault = game.Vault();
  fixture::FontSpec font = fixture::LetterFontSpec(kLayout);
  font.sprite.name = kBodyName;
  fixture::ByteWriter record;
  fixture::WriteFontRecord(record, font, vault.Traits().number, vault.Traits().prefixed);
  vault.AddRecord(kRecordName, 5, record.Data());
  return game;
}

// Reads of the vault's file that start at the font record's head: each read
// of the record begins there. Counted by standing in for the held stream's
// read operation.
struct RecordReads {
  static int (*originalRead)(tvkRWops*, void*, int, int);
  static int64_t head;
  static int count;

  static int CountingRead(tvkRWops* stream, void* buffer, int size, int items) {
    if (stream->expectedPosition == head) ++count;
    return originalRead(stream, buffer, size, items);
  }
};
int (*RecordReads::originalRead)(tvkRWops*, void*, int, int) = nullptr;
int64_t RecordReads::head = -1;
int RecordReads::count = 0;

struct Watch {
  bool installed = false;
  bool heldBeforeCounting = false;  // the font was already read when counting began
};

// After the first frame: counting starts on the vault's held stream.
void CountFromTheFirstFrame(int frame, void* context) {
  Watch* watch = static_cast<Watch*>(context);
  if (frame != 1) return;
  KrStage* stage = KrStage::Engine();
  KrResourceVault* vault = stage ? stage->Vault() : nullptr;
  tvkRWops* stream = vault ? vault->HeldStream() : nullptr;
  if (!stream) return;
  KrResource** held = vault->GetResourceMap().Find(stResourceInfo(tvkString(kBodyName), KrResource::kFont));
  watch->heldBeforeCounting = held && *held;
  RecordReads::originalRead = stream->read;
  stream->read = &RecordReads::CountingRead;
  watch->installed = true;
}

// Whether the text, laid out by hand from the font's letter bitmaps at the
// actor's place, covers a screen pixel.
bool InText(const char* text, int x, int y) {
  int dx = x - kTextLeft, dy = y - kTextTop;
  if (dx < 0 || dy < 0 || dy >= fixture::kLetterRows * kLayout.scale) return false;
  size_t index = size_t(dx / kLayout.advance);
  if (index >= std::strlen(text)) return false;
  int column = (dx % kLayout.advance) / kLayout.scale;
  if (column >= fixture::kLetterColumns) return false;
  const char* const* rows = fixture::LetterBitmap(text[index]);
  return rows && rows[dy / kLayout.scale][column] == '#';
}

// Pixels around the text where the screen and the hand-laid text disagree.
int Mismatches(const harness::Screen& screen, const char* text) {
  int mismatches = 0;
  for (int y = kTextTop - 4; y < kTextTop + kLayout.lineHeight + 4; ++y) {
    for (int x = kTextLeft - 4; x < kTextLeft + 3 * kLayout.advance + 4; ++x) {
      bool drawn = screen.At(x, y) != e2e::Shown(0);
      mismatches += drawn != InText(text, x, y);
    }
  }
  return mismatches;
}

class RenamedFontGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::GameFileWriter game = RenamedFontGame();
    // A file of each test's own: ctest runs the tests side by side, and
    // each removes its file at its end.
    path_ = e2e::WriteGame(game, std::string("renamed-font-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    RecordReads::head = game.Vault().RecordPosition(kRecordName);
    RecordReads::count = 0;
    run_ = e2e::PlayGame(path_, kFrames, {6, 7, 8, 9}, {}, &CountFromTheFirstFrame, &watch_);
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string path_;
  Watch watch_;
  harness::RunResult run_;
};

TEST_F(RenamedFontGameTest, TheFontRecordIsReadOnceHoweverOftenTheTextChanges) {
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run_, kFrames));
  ASSERT_TRUE(watch_.installed);
  EXPECT_EQ(RecordReads::count + (watch_.heldBeforeCounting ? 1 : 0), 1)
      << "the text changed in each of " << kFrames << " frames";
}

// Each captured frame shows one of the two strings in the font's letters,
// and consecutive frames show the other one.
TEST_F(RenamedFontGameTest, EveryChangedTextIsTheFontsLetters) {
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run_, kFrames));
  const char* previous = nullptr;
  for (int frame : {6, 7, 8, 9}) {
    const harness::Screen& screen = run_.screens[frame];
    ASSERT_EQ(screen.width, 320);
    int asAB = Mismatches(screen, "AB"), asBA = Mismatches(screen, "BA");
    const char* shown = asAB == 0 ? "AB" : asBA == 0 ? "BA" : nullptr;
    ASSERT_NE(shown, nullptr) << "frame " << frame << ": " << asAB << " pixels off AB, " << asBA
                              << " off BA";
    if (previous) EXPECT_STRNE(shown, previous) << "frame " << frame;
    previous = shown;
  }
}

}  // namespace
