// The work of one game frame in play (actors, regions, drawing), run by the
// event handler for every frame event.
#ifndef TVK_GAME_FRAMESTEP_H
#define TVK_GAME_FRAMESTEP_H

class GameControl;

void RunFrameStep(GameControl& controller);

#endif
