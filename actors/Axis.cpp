// Axis: the root actor (least version until the editing aids exist).
#include "actors/Axis.h"

#include "actors/SlowCanvas.h"
#include "sprite/KrStage.h"

namespace {
Axis* theAxis = 0;
}

Axis::Axis()
    : Actor(tvkString("Axis"), 0, kActorEditorCanvas, 1000, 1000, false, 0, false, -1),
      zoom(1.0), gridShown(0), gridSnap(1), gridWidth(20), gridHeight(20),
      extraValue1(0), extraValue2(0), screenWidth(0), screenHeight(0),
      gameWidth(0), gameHeight(0) {
  theAxis = this;
  KrStage* stage = KrStage::Engine();
  if (stage && stage->Screen()) {
    screenWidth = stage->Screen()->w;
    screenHeight = stage->Screen()->h;
  }
  if (SlowCanvas* visual = GetSlowCanvas()) {
    visual->SetFullScreen(true);
    visual->Reshape(screenWidth / 2, screenHeight / 2, 1000, 1000);
    visual->SetDepth(0);
  }
  SetTransparency(0);
}

Axis::~Axis() {
  if (theAxis == this) theAxis = 0;
}

Axis* Axis::Instance() { return theAxis; }

void Axis::SetScreenSize(int width, int height) {
  screenWidth = width;
  screenHeight = height;
  if (SlowCanvas* visual = GetSlowCanvas()) visual->SetScreenSize(width, height);
}

void Axis::SetGameResolution(int width, int height) {
  gameWidth = width;
  gameHeight = height;
  GetImage()->MarkChanged();
}

void Axis::SnapToGrid(int* x, int* y) const {
  if (!gridShown || !gridSnap) return;
  int gx = int(gridWidth * zoom), gy = int(gridHeight * zoom);
  if (gx <= 0 || gy <= 0) return;
  int sx = (*x / gx) * gx + GetImageX() % gx;
  int sy = (*y / gy) * gy + GetImageY() % gy;
  *x = double(*x) < sx + gx / 2.0 ? sx : sx + gx;
  *y = double(*y) < sy + gy / 2.0 ? sy : sy + gy;
}
