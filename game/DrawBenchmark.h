// A measure of how fast the engine draws full screens on a surface: five
// frames of two screen-sized canvases, one moving right and one left.
#ifndef TVK_GAME_DRAWBENCHMARK_H
#define TVK_GAME_DRAWBENCHMARK_H

struct SDL_Surface;

// The name of the canvas resource the benchmark draws.
constexpr const char* kDrawBenchmarkCanvas = "tvk_BenchMark";

// Draws the five frames through a temporary engine on the surface (the
// global engine is null afterwards) and returns the milliseconds they took
// by the game clock.
int RunDrawBenchmark(SDL_Surface* screen);

#endif
