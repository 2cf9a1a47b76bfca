// Random doubles (see RandomDouble.h).
#include "actors/RandomDouble.h"

#include <cstdlib>

// A draw of 0 gives 0 and a draw of RAND_MAX gives exactly max.
double ScaleRandomDraw(int draw, double max) { return max * (double(draw) / double(RAND_MAX)); }

double RandomDouble(double max) { return ScaleRandomDraw(std::rand(), max); }
