// The controller's record of an actor clone name in the game data: where its
// record starts and whether the game removed it (removed actors are not
// loaded again by regions or look-ups).
#ifndef TVK_GAME_STACTORSTATE_H
#define TVK_GAME_STACTORSTATE_H

#include <cstdint>

struct stActorState {
  uint8_t removed = 0;
  uint32_t offset = 0;  // game-data offset of the actor record; 0 unknown
};

#endif
