// Directions in degrees as the game sees them: counter-clockwise from the
// positive x axis, with y growing downwards on the screen, so straight up is
// 90 and straight down 270. Paths, actor angles and the script builtins all
// use these.
#ifndef TVK_ACTORS_DIRECTION_H
#define TVK_ACTORS_DIRECTION_H

// Direction from (x1, y1) to (x2, y2), in 0 .. 360 (360 itself only for a
// vector a hair below the positive x axis); 0 for one point. Moves along an
// axis give exactly 0, 90, 180 or 270.
double PointDirection(double x1, double y1, double x2, double y2);

// Direction of the vector (x, y): PointDirection(0, 0, x, y).
double VectorDirection(double x, double y);

#endif
