// Random doubles for the game: the script builtin rand() and the actor
// timers with a random interval draw from the C library's generator, so a
// game seeded the same way sees the same values.
#ifndef TVK_ACTORS_RANDOMDOUBLE_H
#define TVK_ACTORS_RANDOMDOUBLE_H

// max times a uniform draw from 0 to 1, both ends included: a value between
// 0 and max (max may be negative).
double RandomDouble(double max);

// The scaling alone, for a draw of the C library's generator: draw / RAND_MAX
// times max.
double ScaleRandomDraw(int draw, double max);

#endif
