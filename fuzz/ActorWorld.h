// What actors need around them in a fuzz target that makes actors and runs
// their events: the media library's video, a stage on a 320 x 240 surface,
// the game's controller and its axis. Made once, for the whole fuzz run.
#ifndef TVK_FUZZ_ACTORWORLD_H
#define TVK_FUZZ_ACTORWORLD_H

#include <SDL/SDL.h>

#include <cstdlib>

#include "game/GameControl.h"
#include "sprite/KrStage.h"

namespace fuzz {

struct ActorWorld {
  ActorWorld() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    stage = new KrStage(surface);
    controller = new GameControl;
    controller->CreateAxis();
  }
  SDL_Surface* surface;
  KrStage* stage;
  GameControl* controller;
};

}  // namespace fuzz

#endif
