// A machine that refuses the 1 GiB of address space every player reserves
// for script memory (a limit on address space below it): the player ends as
// out of memory, with its message and exit code 5 (the handheld handing the
// device to its menu program first), instead of playing on with every
// script and actor variable off.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/BothPlayers.h"
#include "tests/players/ChildProcess.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::CountOccurrences;

// A game whose one actor has an actor variable and runs a script when it
// is created; the script ends the game.
std::string WriteGame(const std::string& path) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate("hp = 5; if (hp == 5) ExitGame();", "sCreate");
  spec.actorVariables = {{"hp", 0}};
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer.WriteTo(path) ? path : std::string();
}

// Plays the game under a limit on the player's address space, in kB.
ChildOutcome PlayUnder(const char* player, const std::string& game, long addressLimitKb) {
  ChildRun run;
  run.argv = {"/bin/sh", "-c", "ulimit -v " + std::to_string(addressLimitKb) + " && exec \"$0\" \"$1\"",
              player, game};
  run.env = {{"TVK_LOG", "warning"},
             {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
             {"TVK_DIALOG_PROGRAM", ""},
             {"SDL_VIDEODRIVER", "dummy"},
             {"SDL_AUDIODRIVER", "dummy"}};
  run.timeoutSeconds = 60;
  return players::RunChild(run);
}

TEST(ScriptMemoryReservation, AMachineThatRefusesItEndsThePlayerAsOutOfMemory) {
#ifdef TVK_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit tried here";
#else
  const std::string game = WriteGame(fixture::TemporaryPath("script-memory-reservation.dat"));
  ASSERT_NE(game, "");
  for (const auto& player : players::kBothPlayers) {
    SCOPED_TRACE(player.name);
    // Room for the reservation: the script runs and ends the game.
    ChildOutcome roomy = PlayUnder(player.path, game, 4000000);
    EXPECT_EQ(roomy.exitCode, 0) << roomy.out << roomy.err;
    // 1,000,000 kB, below the 1 GiB reservation.
    ChildOutcome run = PlayUnder(player.path, game, 1000000);
    EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
    const std::string& message = player.handheld ? run.out : run.err;
    EXPECT_EQ(CountOccurrences(message, "Not Enough Memory to execute the game"), 1u)
        << run.out << run.err;
    EXPECT_EQ(CountOccurrences(run.err, "no script memory"), 0u) << run.err;
    EXPECT_EQ(CountOccurrences(run.err, "does not compile"), 0u) << run.err;
    // The handheld hands the device to its menu program first.
    EXPECT_EQ(CountOccurrences(run.err, "cannot start the menu program /nonexistent/tvk-menu"),
              player.handheld ? 1u : 0u)
        << run.err;
  }
  std::remove(game.c_str());
#endif
}

}  // namespace
