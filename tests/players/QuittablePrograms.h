// The three programs that play a game and end on SIGTERM (both players and
// the headless tool), for the tests that quit each while a script works, and
// the quiet run of a game in one of them.
#ifndef TVK_TESTS_PLAYERS_QUITTABLEPROGRAMS_H
#define TVK_TESTS_PLAYERS_QUITTABLEPROGRAMS_H

#include <signal.h>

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

}  // namespace players

#endif
