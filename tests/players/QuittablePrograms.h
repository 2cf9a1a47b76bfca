// The three programs that play a game and end on SIGTERM (both players and
// the headless tool), for the tests that quit each while a script works, the
// quiet run of a game in one of them, and the sign a game's script gives
// that it works.
#ifndef TVK_TESTS_PLAYERS_QUITTABLEPROGRAMS_H
#define TVK_TESTS_PLAYERS_QUITTABLEPROGRAMS_H

#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/players/ChildProcess.h"

namespace players {

struct Program {
  const char* name;
  const char* path;
  bool headless;
};
const Program kPrograms[] = {{"player-handheld", TVK_PLAYER_HANDHELD, false},
                             {"player-windows", TVK_PLAYER_WINDOWS, false},
                             {"tvk-headless", TVK_HEADLESS, true}};

// The headless tool ends a run that a signal interrupted with 128 + it.
inline int QuitExitCode(const Program& program) { return program.headless ? 128 + SIGTERM : 0; }

// The program playing the game (the headless tool for 100 frames) on SDL's
// dummy drivers, logging at the info level, with no device menu and no
// dialog program to start.
inline ChildRun PlayingRun(const Program& program, const std::string& game) {
  ChildRun run;
  run.argv = {program.path, game};
  if (program.headless) run.argv.insert(run.argv.end(), {"-", "100"});
  run.env = {{"SDL_VIDEODRIVER", "dummy"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"TVK_LOG", "info"},
             {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
             {"TVK_DIALOG_PROGRAM", ""}};
  return run;
}

// The file a game's script writes in its folder once it reaches the work a
// test quits it in (a signal before then would find no script to stop), and
// the script's statement that writes it.
const char kRunningFile[] = "running";
const std::string kSaysItRuns = std::string("fclose(fopen(\"") + kRunningFile + "\", \"w\"));\n";

// The playing run in the game's folder, quit quitDelayMs after its script
// says it runs, killed after timeoutSeconds.
inline ChildRun QuitOnceRunning(const Program& program, const std::string& game, const std::string& folder,
                                int quitDelayMs, int timeoutSeconds) {
  ChildRun run = PlayingRun(program, game);
  run.cwd = folder;
  run.quitFile = folder + "/" + kRunningFile;
  run.quitDelayMs = quitDelayMs;
  run.timeoutSeconds = timeoutSeconds;
  return run;
}

// The program's end after a quit: within its time limit, by its own exit
// (not a signal), with exitCode (QuitExitCode(program) for a quit).
inline void ExpectQuitExit(const ChildOutcome& outcome, int exitCode) {
  EXPECT_FALSE(outcome.timedOut) << "still running at its time limit";
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitCode, exitCode) << outcome.err.substr(0, 2000);
}

}  // namespace players

#endif
