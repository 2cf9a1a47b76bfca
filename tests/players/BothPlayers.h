// The two players, the desktop's first, for the tests that run a game in
// each; the handheld says its messages on its standard output and hands the
// device to its menu program at the end.
#ifndef TVK_TESTS_PLAYERS_BOTHPLAYERS_H
#define TVK_TESTS_PLAYERS_BOTHPLAYERS_H

namespace players {

struct PlayerProgram {
  const char* name;
  const char* path;
  bool handheld;
};
const PlayerProgram kBothPlayers[] = {{"player-windows", TVK_PLAYER_WINDOWS, false},
                                      {"player-handheld", TVK_PLAYER_HANDHELD, true}};

}  // namespace players

#endif
