// The arithmetic behind the maths builtins, on plain doubles.
#ifndef TVK_SCRIPT_BUILTINMATHS_H
#define TVK_SCRIPT_BUILTINMATHS_H

// floor(a) when a - floor(a) < 0.5, else ceil(a): halves go up, so
// round(-2.5) is -2.
double RoundHalfUp(double a);
// 0 for 0 (either sign), 1 above, -1 below.
double SignOf(double a);
// Adds the polar vector (angle2, magnitude2) to (*angle1, *magnitude1),
// angles in the game's degrees (counter-clockwise, y down).
void AddPolarVectors(double* angle1, double* magnitude1, double angle2, double magnitude2);

#endif
