// What a script that allocates without end costs the machine. Past the
// game's memory ceiling every request becomes one of 4 bytes, and each of
// those costs the host many times 4 bytes in bookkeeping; the player's limit
// on script memory must count that, so that the loop still ends (a null
// pointer on the desktop, the interpreter's assertion on the handheld) and
// the player's memory stays within the limit beyond what the same game needs
// without the loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/BothPlayers.h"
#include "tests/players/ChildProcess.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::CountOccurrences;

// The limit the README gives for script memory, bookkeeping included.
const long kScriptMemoryLimitKb = 1L << 20;
// Filling the whole limit with 4-byte blocks takes a player many seconds,
// so the game first takes all of it but this much in blocks of 16 MiB
// that it never touches (they cost address space, not memory), with its
// ceiling raised for them; then it lowers the ceiling and loops. The loop
// has this much memory at most.
const long kRoomKb = 64L << 10;
const int kPrefillBlocks = int((kScriptMemoryLimitKb - kRoomKb) >> 14);

// The ceiling's report for the loop's first request.
const char* const kCeilingReport = "Attempt to access 1000000 bytes.";

// A game whose one actor runs the script when it is created.
std::string WriteGame(const std::string& path, const std::string& createScript) {
  fixture::GameFileWriter writer;
  writer.Game(e2e::BoxRunningOnCreate(createScript));
  return writer.WriteTo(path) ? path : std::string();
}

ChildOutcome Play(const char* player, const std::string& game, long residentCapKb) {
  ChildRun run;
  run.argv = {player, game};
  run.env = {{"TVK_LOG", "warning"},
             {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
             {"TVK_DIALOG_PROGRAM", ""}};
  run.residentCapKb = residentCapKb;
  run.timeoutSeconds = 120;
  return players::RunChild(run);
}

TEST(ScriptMemoryLimitTest, AnEndlessAllocationEndsWithinTheLimit) {
  const std::string prefill =
      "int i;\n"
      "tvkMaxGameMem = 4000000000;\n"
      "for (i = 0; i < " +
      std::to_string(kPrefillBlocks) +
      "; i++) malloc(16777216);\n"
      "tvkMaxGameMem = 134217728;\n";
  const std::string reference = WriteGame(fixture::TemporaryPath("script-memory-reference.dat"),
                                          "x = 99; if (x == 99) ExitGame();");
  const std::string endless =
      WriteGame(fixture::TemporaryPath("script-memory-endless.dat"),
                prefill +
                    "while (1) { char *p = (char*)malloc(1000000); if (!p) { x = 99; break; } }\n"
                    "if (x == 99) ExitGame();");
  ASSERT_NE(reference, "");
  ASSERT_NE(endless, "");
  for (const auto& player : players::kBothPlayers) {
    SCOPED_TRACE(player.name);
    ChildOutcome base = Play(player.path, reference, 0);
    ASSERT_EQ(base.exitCode, 0) << base.err;
    const long boundKb = base.peakResidentKb + kRoomKb;
    // Killed a little past the bound, so that a player that keeps growing
    // fails here instead of taking the machine.
    ChildOutcome run = Play(player.path, endless, boundKb + kRoomKb);
    EXPECT_FALSE(run.overCap) << "killed past " << boundKb + kRoomKb << " kB";
    EXPECT_FALSE(run.timedOut);
#ifndef TVK_UNDER_ASAN
    // (The address sanitizer's own allocator spends more on each block than
    // the player's count, which is that of the C library's.)
    EXPECT_LE(run.peakResidentKb, boundKb) << "reference " << base.peakResidentKb << " kB";
#endif
    if (player.handheld) {
      // The handheld ends at the interpreter's check of the allocation,
      // before the script's messages are shown.
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(CountOccurrences(run.err, "ASSERT : pheap==NULL"), 1u) << run.err;
    } else {
      // The null reached the script: it set x and asked the game to end.
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(CountOccurrences(run.err, kCeilingReport), 1u) << run.err;
    }
  }
  std::remove(reference.c_str());
  std::remove(endless.c_str());
}

}  // namespace
