// What start-up installs into the libraries that cannot know the controller:
// the record readers of sprites and fonts in the resource factory, the
// sprites' tile-layer query, the look-up of images among the game data and
// the controller's answers to the widgets, and the interpreter's game-mode
// query and stop poll (InterpreterHostHooks.h).
#ifndef TVK_GAME_STARTUPHOOKS_H
#define TVK_GAME_STARTUPHOOKS_H

struct SDL_Surface;

// Installs all of them (the tile-layer query is the registry's
// SpriteActorHasTiles). decodeImages: whether an image found among the game
// data is decoded (the desktop) or not (the handheld has no image decoder).
void InstallStartupHooks(bool decodeImages);

// The binary-data resource of that name in the engine's vault, decoded as a
// BMP image when decoding is on; null otherwise.
SDL_Surface* FindGameDataImage(const char* name);

#endif
