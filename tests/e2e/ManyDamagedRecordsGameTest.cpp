// A game with more damaged records than the log shows of one place that
// speaks on every call: each record is read once, so the file bounds what
// is said of them, and standard error names every one of them, once, with
// nothing left to count at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/PlayCatchingWarnings.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// Past the 32 lines the log shows of a place that speaks on every call.
constexpr int kRecords = 40;
constexpr int kFrames = 3;

std::string NameOf(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, i);
  return name;
}

// Actors a00..a39, all on screen from the start, each with an action table
// of one record whose one stored byte expands to nothing.
fixture::GameFileWriter DamagedActionTables() {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < kRecords; ++i)
    actors.push_back(fixture::SolidCanvasActor(NameOf("a", i), 4 * i, 100, 4, 4, e2e::kGreen));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  for (int i = 0; i < kRecords; ++i) {
    fixture::ActionTable table;
    table.name = NameOf("a", i);
    table.form = fixture::RecordForm::kBlockAsGiven;
    table.records.push_back(fixture::Bytes{0xFF});
    spec.actions.push_back(table);
  }
  return fixture::MinimalGameOf(spec);
}

using e2e::Occurrences;

// Every record past the 32nd too: the log's repeat limit is for what a
// script can make a place say without end, and a file holds so many records.
TEST(ManyDamagedRecordsGame, StandardErrorNamesEveryDamagedActionRecordOnceHoweverMany) {
  fixture::GameFileWriter game = DamagedActionTables();
  std::string path = e2e::WriteGame(game, "many-damaged-action-records");
  e2e::CaughtRun caught = e2e::PlayCatchingWarnings(path, kFrames);
  const harness::RunResult& run = caught.run;
  const std::string& said = caught.said;
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(run.framesRun, kFrames);
  for (int i = 0; i < kRecords; ++i) {
    std::string naming = "warning ACTION: action record of \"" + NameOf("a", i) + "\" refused";
    EXPECT_EQ(Occurrences(said, naming), 1u) << naming << "\n" << said;
  }
  // The codec's own line beside each, whole too.
  EXPECT_EQ(Occurrences(said, "warning BLOCK: "), size_t(kRecords)) << said;
  EXPECT_EQ(Occurrences(said, "more like it"), 0u) << said;
  EXPECT_EQ(Occurrences(said, "[said 32 times"), 0u) << said;
}

}  // namespace
