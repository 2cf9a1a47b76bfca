// Axis: the root of all actors. Every actor made without a parent becomes
// its child, so the Axis's local coordinates are world coordinates; it is
// placed with the world origin at the screen centre and its bounds are the
// whole screen. It keeps the screen size and the game resolution, the zoom
// of the view, the editing grid with its snapping, and owns the
// activation-events canvas.
#ifndef TVK_ACTORS_AXIS_H
#define TVK_ACTORS_AXIS_H

#include "actors/Actor.h"
#include "sprite/KrColor.h"

class ActivationEventsCanvas;

class Axis : public Actor {
 public:
  enum { kGridStep = 20 };
  // The smallest zoom SetZoom accepts.
  static constexpr double kMinimumZoom = 0.03125;

  // The one Axis: name "Axis", no parent, kind 2, 1000 x 1000, depth 0,
  // invisible.
  Axis();
  // Clears the process-wide pointer and deletes the activation-events
  // canvas (unless it went before).
  ~Axis() override;

  // The live Axis, or null.
  static Axis* Instance();

  // Stored, and passed to the Axis's visual and the canvas's.
  void SetScreenSize(int width, int height);
  void SetGameResolution(int width, int height);
  // Moves (x, y) onto the nearest grid line when the grid is shown and
  // snapping is on; nothing for a grid step that the zoom makes 0.
  void SnapToGrid(int* x, int* y) const;
  // Sets the zoom (at least kMinimumZoom) keeping the world point under the
  // screen centre in place; an editing aid.
  void SetZoom(double newZoom);

  bool OnMouseButtonDown(int x, int y, int button) override { return false; }
  stCursor* GetCursor() override { return 0; }

  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  int GameWidth() const { return gameWidth; }
  int GameHeight() const { return gameHeight; }
  ActivationEventsCanvas* EventsCanvas() const { return eventsCanvas; }

  double zoom;
  KrColor gridColour1;
  KrColor gridColour2;
  KrColor gridColour3;
  KrColor gridColour4;
  uint8_t gridShown;
  uint8_t gridSnap;
  int gridWidth;
  int gridHeight;
  // Two values of the game stream's grid settings; nothing reads them.
  int extraValue1;
  int extraValue2;

 private:
  int screenWidth;
  int screenHeight;
  int gameWidth;
  int gameHeight;
  ActivationEventsCanvas* eventsCanvas;
};

#endif
