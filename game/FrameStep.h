// The work of one game frame (GameControl::RunFrameStep), as a free
// function for callers that hold the controller by reference.
#ifndef TVK_GAME_FRAMESTEP_H
#define TVK_GAME_FRAMESTEP_H

class GameControl;

void RunFrameStep(GameControl& controller);

#endif
