// A quit while a player reads a game's table of embedded files: a table of
// millions of entries took seconds to read, and a quit waited for all of
// it. Now the reading asks the load's stop poll between entries and the
// player ends as soon as it has said the table was not read. For both
// players and the headless tool.
//
// Each quit is bounded by a ratio to the same program's quit of the game
// without the table in the same test (the median of three, signalled the
// same way), so that the bound holds on a busy machine and in the
// sanitizer tree: in the release tree a quit that waits for the table
// (3,000,000 entries) came 2.4 to 7.7 s after the signal, one that stops
// the reading comes in 0.06 to 0.07 s, a small game's in about 0.03 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/StoredStringWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuittablePrograms.h"

namespace {

constexpr uint32_t kEntries = 3000000;
constexpr double kMostTimesASmallGamesQuit = 20;
// Said as the load applies the game's properties, just before the table
// is read: more mixing channels than the mixer takes.
constexpr uint16_t kTooManyChannels = 300;
const char kSaidBeforeTheTable[] = "mixing channels; the mixer gets";

// The minimal game with a table of count embedded files, each an empty
// file of an empty name (10 bytes an entry: a stored string of no
// characters, offset and size), laid by hand after the game data.
bool WriteGameWithEmptyFiles(const std::string& path, uint32_t count) {
  fixture::GameSpec spec;
  spec.properties.mixingChannels = kTooManyChannels;
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  fixture::Bytes bytes = game.Build();
  const fixture::ContainerWriter& container = game.Container();
  bytes.resize(container.TableStart());
  fixture::ByteWriter out;
  out.Raw(bytes).LE32(count);
  for (uint32_t i = 0; i < count; ++i) {
    fixture::WriteStreamString(out, "", true);
    out.LE32(0).LE32(0);
  }
  out.LE32(container.DataStart()).LE32(container.FilesBase()).LE32(container.TableStart()).Text("TVKX");
  return out.SaveToFile(path);
}

// The program quit 100 ms after it said what comes just before the table.
players::ChildOutcome QuitDuringTheLoad(const players::Program& program, const std::string& game) {
  players::ChildRun run = players::PlayingRun(program, game);
  // Frames enough for the headless tool to be still playing at the signal.
  if (program.headless) run.argv.back() = "100000";
  run.quitSign = kSaidBeforeTheTable;
  run.quitDelayMs = 100;
  run.timeoutSeconds = 120;
  return players::RunChild(run);
}

TEST(QuitDuringTableLoad, AQuitWhileMillionsOfEmbeddedFilesAreReadEndsThePlayerAtOnce) {
  std::string small = fixture::TemporaryPath("no-files") + ".dat";
  ASSERT_TRUE(WriteGameWithEmptyFiles(small, 0));
  std::string path = fixture::TemporaryPath("empty-files") + ".dat";
  ASSERT_TRUE(WriteGameWithEmptyFiles(path, kEntries));
  for (const players::Program& program : players::kPrograms) {
    SCOPED_TRACE(program.name);
    std::vector<double> reference;
    for (int i = 0; i < 3; ++i) reference.push_back(QuitDuringTheLoad(program, small).secondsFromQuitToEnd);
    std::sort(reference.begin(), reference.end());
    ASSERT_GE(reference[0], 0) << "the small game never said " << kSaidBeforeTheTable;
    players::ChildOutcome outcome = QuitDuringTheLoad(program, path);
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "never said " << kSaidBeforeTheTable << "\n" << outcome.err;
    EXPECT_EQ(outcome.exitCode, players::QuitExitCode(program)) << outcome.err;
    EXPECT_LT(outcome.secondsFromQuitToEnd, kMostTimesASmallGamesQuit * reference[1])
        << "a small game's quit took " << reference[1] << " s\n" << outcome.err;
    // The signal came while the table was read.
    EXPECT_NE(outcome.err.find("embedded-file table not read: the load was stopped"), std::string::npos)
        << outcome.err;
  }
  std::remove(path.c_str());
  std::remove(small.c_str());
}

}  // namespace
