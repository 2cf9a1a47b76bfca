// A quit while a player reads a game's table of embedded files: a table of
// millions of entries took seconds to read, and a quit waited for all of
// it. Now the reading asks the load's stop poll between entries and the
// player ends as soon as it has said the table was not read. For both
// players and the headless tool.
//
// Each quit is held to the process tests' bounds of a quit (QuitBounds.h:
// processor time and the clock, both far from either figure): in the release
// tree a quit that waited for the table (3,000,000 entries) came 2.4 to 7.7 s
// after the signal, one that stops the reading comes in 0.06 to 0.07 s. The
// line the stopped reading says shows that the stop, not the end of the
// table, ended the load.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/StoredStringWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuitBounds.h"
#include "tests/players/QuittablePrograms.h"

namespace {

constexpr uint32_t kEntries = 3000000;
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
  std::string path = fixture::TemporaryPath("empty-files") + ".dat";
  ASSERT_TRUE(WriteGameWithEmptyFiles(path, kEntries));
  for (const players::Program& program : players::kPrograms) {
    SCOPED_TRACE(program.name);
    players::ChildOutcome outcome = QuitDuringTheLoad(program, path);
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "never said " << kSaidBeforeTheTable << "\n" << outcome.err;
    EXPECT_EQ(outcome.exitCode, players::QuitExitCode(program)) << outcome.err;
    EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
    // The signal came while the table was read.
    EXPECT_NE(outcome.err.find("embedded-file table not read: the load was stopped"), std::string::npos)
        << outcome.err;
  }
  std::remove(path.c_str());
}

}  // namespace
