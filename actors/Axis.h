// Axis: the root of all actors. Every actor made without a parent becomes
// its child, so the Axis's local coordinates are world coordinates. It keeps
// the screen size and the game resolution, the zoom and the editing grid.
//
// Least version until the editing aids exist: construction and placement,
// the sizes, the grid values and snapping; no zoom changes and no
// activation-events canvas.
#ifndef TVK_ACTORS_AXIS_H
#define TVK_ACTORS_AXIS_H

#include "actors/Actor.h"

class Axis : public Actor {
 public:
  // The one Axis: name "Axis", no parent, kind 2, placed with its origin at
  // the screen centre, bounds always the whole screen.
  Axis();
  ~Axis() override;

  // The live Axis, or null.
  static Axis* Instance();

  void SetScreenSize(int width, int height);
  void SetGameResolution(int width, int height);
  // Moves (x, y) onto the nearest grid line when the grid is shown and
  // snapping is on.
  void SnapToGrid(int* x, int* y) const;

  bool OnMouseButtonDown(int x, int y, int button) override { return false; }
  stCursor* GetCursor() override { return 0; }

  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  int GameWidth() const { return gameWidth; }
  int GameHeight() const { return gameHeight; }

  double zoom;
  uint8_t gridShown;
  uint8_t gridSnap;
  int gridWidth;
  int gridHeight;
  int extraValue1;
  int extraValue2;

 private:
  int screenWidth;
  int screenHeight;
  int gameWidth;
  int gameHeight;
};

#endif
