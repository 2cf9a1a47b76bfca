// Sequences: pacing against the game's rate, both stepping directions and
// their end reports, the frame-list text, and the stored record.
#include "actors/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/stSequence.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "sprite/KrAction.h"
#include "sprite/KrSpriteResource.h"
#include "tests/actors/MotionTestSupport.h"
#include "tests/fixture/SequenceRecordWriter.h"

namespace {

// Collects the whole frame list through GetFrameCount and GetFrame so a test can compare it in one
// check; a sequence with no frames gives an empty vector.
std::vector<int> Frames(const Sequence& sequence) {
  std::vector<int> frames;
  for (int i = 0; i < sequence.GetFrameCount(); ++i) frames.push_back(sequence.GetFrame(i));
  return frames;
}

// The calls (1-based) among the first `calls` on which a step is due.
std::vector<int> DueCalls(Sequence& sequence, uint16_t gameRate, int calls) {
  // Each IsFrameDue call moves the sequence's pacing on, so the result depends on every earlier
  // call; callers start from a fresh Sequence.
  std::vector<int> due;
  for (int call = 1; call <= calls; ++call) {
    if (sequence.IsFrameDue(gameRate)) due.push_back(call);
  }
  return due;
}

// Against a game rate of 30: rate 15 is due every second call (1, 3, 5, 7, 9), rate 10 every third
// (1, 4, 7), and rates of 30 or above on each call.
TEST(SequencePacingTest, RatesAgainstAThirtyFrameGame) {
  struct { uint16_t rate; std::vector<int> due; } cases[] = {
      {30, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {15, {1, 3, 5, 7, 9}},
      {10, {1, 4, 7}},
      {60, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // faster than the game: once a frame
  };
  // A new Sequence per case keeps one rate's pacing from carrying into the next.
  for (auto& c : cases) {
    Sequence sequence(Sequence::kFrameList);
    sequence.SetFrameRate(c.rate);
    EXPECT_EQ(DueCalls(sequence, 30, 9), c.due) << c.rate;
  }
}

// A rate left at 0 takes the first game rate it is asked with (25) and keeps it, so asking with 50
// still gives 25. A second rate-0 sequence paced against 30 is due on every call.
TEST(SequencePacingTest, RateZeroAdoptsTheGameRate) {
  Sequence sequence(Sequence::kFrameList);
  EXPECT_EQ(sequence.GetFrameRate(25), 25);
  EXPECT_EQ(sequence.GetFrameRate(50), 25);  // adopted once
  Sequence paced(Sequence::kFrameList);
  EXPECT_EQ(DueCalls(paced, 30, 4), (std::vector<int>{1, 2, 3, 4}));
}

// NextFrame gets game rate 0 here, and both sequence rates (0 and 12) step on each call, wrapping
// from index 2 back to 0.
TEST(SequencePacingTest, AnUnknownGameRateStepsEveryFrame) {
  for (uint16_t rate : {0, 12}) {
    Sequence sequence(Sequence::kFrameList);
    sequence.SetFramesText("1;2;3", rate);
    std::vector<int> indices;
    for (int i = 0; i < 4; ++i) {
      // Starting from -9 shows that NextFrame wrote the index.
      int index = -9;
      sequence.NextFrame(true, &index, 0);
      indices.push_back(index);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0})) << rate;
  }
}

// One NextFrame result: the index it wrote and whether it reported an end.
struct Step {
  int index;
  bool end;
};

// Calls NextFrame `count` times in one direction against the game rate, 30 unless given.
std::vector<Step> Steps(Sequence& sequence, bool forward, int count, uint16_t gameRate = 30) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    int index = -9;
    bool end = sequence.NextFrame(forward, &index, gameRate);
    steps.push_back({index, end});
  }
  return steps;
}

void ExpectSteps(const std::vector<Step>& got, const std::vector<Step>& want, const char* what) {
  // ASSERT rather than EXPECT, so the loop below never reads past the shorter vector.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].index, want[i].index) << what << " step " << i;
    EXPECT_EQ(got[i].end, want[i].end) << what << " step " << i;
  }
}

// Forward stepping reports the end on the step that lands on the last index (2), then wraps to 0
// with no end.
TEST(SequenceStepTest, ForwardReportsTheEndWhenTheLastFrameComes) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("4;5;6", 30);
  ExpectSteps(Steps(sequence, true, 6),
              {{0, false}, {1, false}, {2, true}, {0, false}, {1, false}, {2, true}}, "forward");
  // After six steps the current index is 2, whose frame is the text's last value, 6.
  EXPECT_EQ(sequence.GetFrame(sequence.GetCurrentIndex()), 6);
}

// Backward stepping starts at the last index and reports the end on the step that lands on index
// 0.
TEST(SequenceStepTest, BackwardReportsTheEndWhenTheFirstFrameComes) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("4;5;6", 30);
  ExpectSteps(Steps(sequence, false, 6),
              {{2, false}, {1, false}, {0, true}, {2, false}, {1, false}, {0, true}}, "backward");
}

// At rate 15 against 30 each index is held for two calls. Only the call that reaches index 2 (the
// fifth) reports the end; the sixth call holds index 2 and reports no end.
TEST(SequenceStepTest, ASlowSequenceHoldsItsIndexBetweenSteps) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("4;5;6", 15);
  ExpectSteps(Steps(sequence, true, 6),
              {{0, false}, {0, false}, {1, false}, {1, false}, {2, true}, {2, false}}, "half rate");
}

// With no frames NextFrame writes -1 and never reports an end in either direction, and GetFrame(0)
// gives 0.
TEST(SequenceStepTest, WithoutFramesNothingSteps) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFrameRate(30);
  ExpectSteps(Steps(sequence, true, 2), {{-1, false}, {-1, false}}, "forward");
  ExpectSteps(Steps(sequence, false, 2), {{-1, false}, {-1, false}}, "backward");
  EXPECT_EQ(sequence.GetFrame(0), 0);
  // Text of separators only yields no entries; with both rates 0 the step still writes -1.
  sequence.SetFramesText(";;", 0);
  EXPECT_EQ(sequence.GetFrameCount(), 0);
  ExpectSteps(Steps(sequence, true, 1, 0), {{-1, false}}, "no frames, no rates");
}

// A current index outside the 3-frame list restarts: forward from 7 gives 0, and backward from -4
// gives the last index, 2.
TEST(SequenceStepTest, AnIndexLeftFromALongerListStartsAgain) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("1;2;3", 30);
  sequence.SetCurrentIndex(7);
  ExpectSteps(Steps(sequence, true, 1), {{0, false}}, "forward");
  sequence.SetCurrentIndex(-4);
  ExpectSteps(Steps(sequence, false, 1), {{2, false}}, "backward");
}

// Positions are clamped to the list: -3 reads the first frame (9) and 3 reads the last (7).
// Setting the text leaves the current index at -1.
TEST(SequenceFrameTest, GetFrameClampsThePosition) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("9;8;7", 0);
  EXPECT_EQ(sequence.GetFrame(-3), 9);
  EXPECT_EQ(sequence.GetFrame(1), 8);
  EXPECT_EQ(sequence.GetFrame(3), 7);
  EXPECT_EQ(sequence.GetCurrentIndex(), -1);
}

// Empty entries are skipped wherever they fall. The rate given with the text (12) is kept and
// returned in place of the game's 30.
TEST(SequenceTextTest, ParsesWithOrWithoutTheLastSeparator) {
  struct { const char* text; std::vector<int> frames; } cases[] = {
      {"3;5;7", {3, 5, 7}},
      {"3;5;7;", {3, 5, 7}},
      {";;12;;0;", {12, 0}},
      {"65537;", {1}},  // the low 16 bits
      {"", {}},
  };
  for (auto& c : cases) {
    Sequence sequence(Sequence::kFrameList);
    sequence.SetFramesText(c.text, 12);
    EXPECT_EQ(Frames(sequence), c.frames) << c.text;
    EXPECT_EQ(sequence.GetFrameRate(30), 12);
  }
  Sequence none(Sequence::kFrameList);
  // A null text leaves the list empty.
  none.SetFramesText(nullptr, 0);
  EXPECT_EQ(none.GetFrameCount(), 0);
}

// GetFramesText puts a separator after every index, "0;1;2;", and that text reads back to the same
// list; a sequence with no frames gives "".
TEST(SequenceTextTest, WritesEachIndexFollowedByASeparator) {
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText("0;1;2", 0);
  tvkString text = sequence.GetFramesText();
  EXPECT_STREQ(text.GetCharBuf(), "0;1;2;");
  Sequence back(Sequence::kFrameList);
  back.SetFramesText(text.GetCharBuf(), 0);
  EXPECT_EQ(Frames(back), (std::vector<int>{0, 1, 2}));
  EXPECT_STREQ(Sequence(Sequence::kFrameList).GetFramesText().GetCharBuf(), "");
}

// Invalid cases: an index not below `limit` frames, letters, spaces, a sign, an empty or
// separators-only text, a number too long for the field, a limit of 0, and more entries than
// `maxEntries`. The -1 cases here pass whatever their entry count.
TEST(SequenceTextTest, ChecksTypedTextsAgainstTheAnimation) {
  struct { const char* text; int limit, maxEntries; bool valid; } cases[] = {
      {"0;3;1;", 4, -1, true},
      {"0;3", 4, -1, true},
      {"0;4", 4, -1, false},  // 4 is not below 4 frames
      {"0;a", 4, -1, false},
      {"0; 1", 4, -1, false},
      {"-1", 4, -1, false},
      {"", 4, -1, false},
      {";;", 4, -1, false},
      {"0;1;2", 4, 3, true},
      {"0;1;2;3", 4, 3, false},  // more entries than allowed
      {"99999999999999999999999", 4, -1, false},
      {"0", 0, -1, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Sequence::IsValidFramesText(c.text, c.limit, c.maxEntries), c.valid) << c.text;
  }
  // A null text is invalid.
  EXPECT_FALSE(Sequence::IsValidFramesText(nullptr, 4, -1));
}

// A sequence record laid out by hand: names "walk" and "w2" (stored strings
// of the old narrow layout, unscrambled, as games below version 16 hold
// them), 3 frames 2, 0, 258, then rate 12.
const uint8_t kHandLaidSequence[] = {4, 0, 'w', 'a', 'l', 'k', 2, 0, 'w', '2', 3, 0,
                                     2, 0, 0,   0,   2,   1,   12, 0};

TEST(SequenceRecordTest, ReadsAHandLaidRecord) {
  // Both settings are the stream's, left by whatever read before.
  SetStreamStringPrefixed(false);
  // Load reads strings through these stream-wide settings, so the test sets them rather than
  // relying on an earlier test.
  SetStringsScrambled(false);
  for (uint32_t version : {7u, 8u}) {
    // A version 7 record is the same bytes less the last two, which hold the rate.
    int size = int(sizeof kHandLaidSequence) - (version > 7 ? 0 : 2);
    tvkRWops* stream = tvkRWFromConstMem(kHandLaidSequence, size);
    Sequence sequence(Sequence::kFrameList);
    EXPECT_TRUE(sequence.Load(stream, version));
    // The read position equals the size, so Load consumed the whole record and nothing more.
    EXPECT_EQ(tvkRWtell(stream), size);
    tvkRWclose(stream);
    EXPECT_STREQ(tvkString(sequence.GetAnimationName()).GetCharBuf(), "walk");
    EXPECT_STREQ(tvkString(sequence.GetName()).GetCharBuf(), "w2");
    EXPECT_EQ(Frames(sequence), (std::vector<int>{2, 0, 258}));
    // Version 8 reads rate 12. Version 7 reads no rate, so the rate stays 0 and takes the game's
    // 30.
    EXPECT_EQ(sequence.GetFrameRate(30), version > 7 ? 12 : 30);
  }
}

// The writer must give exactly the hand-laid bytes for version 8, and for version 7 the same bytes
// without the final two.
TEST(SequenceRecordTest, FixtureWriterLaysOutTheSameBytes) {
  fixture::SequenceSpec spec;
  spec.animation = "walk";
  spec.name = "w2";
  spec.frames = {2, 0, 258};
  spec.rate = 12;
  fixture::ByteWriter newer, older;
  fixture::WriteSequenceRecord(newer, spec, 8, false);
  fixture::WriteSequenceRecord(older, spec, 7, false);
  fixture::Bytes expected(kHandLaidSequence, kHandLaidSequence + sizeof kHandLaidSequence);
  EXPECT_EQ(newer.Data(), expected);
  expected.resize(expected.size() - 2);
  EXPECT_EQ(older.Data(), expected);
}

TEST(SequenceRecordTest, StoredStringNamesAndReplacedLists) {
  fixture::SequenceSpec spec;
  spec.animation = "run";
  spec.name = "run backwards";
  spec.frames = {5, 4, 3};
  spec.rate = 20;
  motiontest::StoredStringNames stored;
  fixture::ByteWriter out;
  // The final true writes names in the stored-string form that version 40 reads.
  fixture::WriteSequenceRecord(out, spec, 40, true);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Sequence sequence(Sequence::kFrameList);
  // A longer list and rate 3 set beforehand are replaced by the record's three frames and rate 20.
  sequence.SetFramesText("1;1;1;1;1;1", 3);
  EXPECT_TRUE(sequence.Load(stream, 40));
  tvkRWclose(stream);
  EXPECT_STREQ(tvkString(sequence.GetName()).GetCharBuf(), "run backwards");
  EXPECT_EQ(Frames(sequence), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(sequence.GetFrameRate(30), 20);
}

// The record claims 60000 frames but holds two, so Load fails after taking the whole entries it
// found and logs the shortfall under "ACTOR".
TEST(SequenceRecordTest, ACountBeyondTheStreamKeepsTheWholeEntries) {
  fixture::SequenceSpec spec;
  spec.animation = "a";
  spec.name = "b";
  spec.frames = {1, 2};
  spec.frameCount = 60000;
  fixture::ByteWriter out;
  fixture::WriteSequenceRecord(out, spec, 8, false);
  // The record was written with unprefixed strings, so the stream setting has to match before
  // reading.
  SetStreamStringPrefixed(false);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Sequence sequence(Sequence::kFrameList);
  tvkLogCapture log;
  EXPECT_FALSE(sequence.Load(stream, 8));
  tvkRWclose(stream);
  // The two frames and the rate field read as a third.
  EXPECT_EQ(sequence.GetFrameCount(), 3);
  EXPECT_TRUE(log.Contains("ACTOR", "3 of 60000 frames"));
  int index = 0;
  // A backward step from the start goes to index 2, so the kept count of 3 is the one used for
  // stepping.
  sequence.NextFrame(false, &index, 30);
  EXPECT_EQ(index, 2);
}

}  // namespace

namespace {

// A sprite resource with animations "walk" (4 frames) and "jump" (9), and a
// sequence table in which "walk back" lists frames of "walk".
class SequenceFramesCheck : public ::testing::Test {
 protected:
  // Builds the resource with two actions and a table entry "walk back" whose animation is "walk";
  // TearDown deletes walkBack and the resource.
  void SetUp() override {
    resource = new KrSpriteResource(tvkString("hero"));
    AddAction("walk", 4);
    AddAction("jump", 9);
    walkBack = new Sequence(Sequence::kFrameList);
    walkBack->SetAnimationName(tvkString("walk"));
    table.byName.Add(tvkString("walk back"), walkBack);
  }
  void TearDown() override {
    delete walkBack;
    delete resource;
  }
  void AddAction(const char* name, int frames) {
    // The frame count is set after construction; it is the limit FramesTextLimit finds for the
    // animation's name.
    KrAction* action = new KrAction(tvkString(name), tvkString(""), 1, 1, 0, 0, 0);
    action->SetFrameCount(frames);
    resource->InsertAction(action);
  }
  // FramesTextLimit finds the frame limit for `name`, as an animation or, with isSequence, as a
  // table sequence whose animation supplies it. If no limit is found the text is never checked and
  // the result is false.
  bool Valid(const char* text, const char* name, bool isSequence, int maxEntries = -1) {
    int limit = 0;
    if (!Sequence::FramesTextLimit(resource, &table, tvkString(name), isSequence, &limit))
      return false;
    return Sequence::IsValidFramesText(text, limit, maxEntries);
  }

  KrSpriteResource* resource = nullptr;
  stSequence table;
  Sequence* walkBack = nullptr;
};

// "walk back" is limited by walk's 4 frames. An animation name looked up as a sequence, or a
// sequence looked up as an animation, finds nothing. "Any Animation" gets a limit of 9 here, so 8
// passes and 9 fails.
TEST_F(SequenceFramesCheck, LimitsComeFromTheNamedAnimation) {
  struct { const char* text; const char* name; bool isSequence; bool valid; } cases[] = {
      {"0;3", "walk", false, true},
      {"0;4", "walk", false, false},  // walk has 4 frames
      {"8", "jump", false, true},
      {"0;a", "walk", false, false},
      {"3;2;1;0", "walk back", true, true},
      {"4", "walk back", true, false},  // its animation is walk
      {"0", "walk back", false, false},  // not an animation name
      {"0", "run", true, false},         // no such sequence
      {"8;0", "Any Animation", false, true},
      {"9", "Any Animation", false, false},
  };
  for (auto& c : cases) EXPECT_EQ(Valid(c.text, c.name, c.isSequence), c.valid) << c.text << " " << c.name;
  // The entry cap applies on top of the frame limit: three entries fail a cap of 2.
  EXPECT_FALSE(Valid("0;1;2", "walk", false, 2));
  int limit = 0;
  // With no resource no limit is found.
  EXPECT_FALSE(Sequence::FramesTextLimit(nullptr, &table, tvkString("walk"), false, &limit));
  // The form taking the resource also returns false when that resource is null.
  EXPECT_FALSE(Sequence::IsValidFramesText(nullptr, "0", tvkString("walk"), false, -1));
}

}  // namespace
