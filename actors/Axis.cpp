// Axis: the root actor.
#include "actors/Axis.h"

#include "actors/ActivationEventsCanvas.h"
#include "actors/ActorServices.h"
#include "actors/SlowCanvas.h"
#include "foundation/FixedPoint.h"
#include "sprite/KrImage.h"

namespace {
// Set by the constructor; the destructor clears it only while it still points at that Axis.
Axis* theAxis = 0;
}

// The grid starts hidden, with snapping on and kGridStep steps. The sizes come from ActorServices,
// and the visual is centred on the screen at depth 0, full screen.
Axis::Axis()
    : Actor(tvkString("Axis"), 0, kActorEditorCanvas, 1000, 1000, false, 0, false, -1),
      zoom(1.0), gridShown(0), gridSnap(1), gridWidth(kGridStep), gridHeight(kGridStep),
      extraValue1(0), extraValue2(0), screenWidth(ActorServices::ScreenWidth()),
      screenHeight(ActorServices::ScreenHeight()), gameWidth(ActorServices::GameWidth()),
      gameHeight(ActorServices::GameHeight()), eventsCanvas(0) {
  gridColour1.Set(255, 255, 255, 255);
  gridColour2.Set(200, 200, 200, 255);
  gridColour3.Set(100, 100, 100, 255);
  gridColour4.Set(150, 150, 150, 255);
  eventsCanvas = new ActivationEventsCanvas;
  theAxis = this;
  if (SlowCanvas* visual = GetSlowCanvas()) {
    visual->Reshape(screenWidth / 2, screenHeight / 2, 1000, 1000);
    visual->SetDepth(0);
    visual->SetFullScreen(true);
  }
  SetTransparency(0);
}

Axis::~Axis() {
  if (theAxis == this) theAxis = 0;
  // A caller that deletes every live actor may have taken the canvas
  // first; its destructor clears the instance pointer.
  if (eventsCanvas && ActivationEventsCanvas::Instance() == eventsCanvas) delete eventsCanvas;
  eventsCanvas = 0;
}

Axis* Axis::Instance() { return theAxis; }

void Axis::SetScreenSize(int width, int height) {
  screenWidth = width;
  screenHeight = height;
  if (SlowCanvas* visual = GetSlowCanvas()) visual->SetScreenSize(width, height);
  // The canvas's visual is updated only while that canvas is still the live instance.
  if (eventsCanvas && ActivationEventsCanvas::Instance() == eventsCanvas) {
    if (SlowCanvas* visual = eventsCanvas->GetSlowCanvas()) visual->SetScreenSize(width, height);
  }
}

void Axis::SetGameResolution(int width, int height) {
  gameWidth = width;
  gameHeight = height;
  // The resolution is only stored and the image marked changed; the visual keeps its screen size.
  GetImage()->MarkChanged();
}

// The step is the grid size times the zoom, offset by the Axis's image position, and the point
// goes to the nearer line. For example, with step 20, image x 0 and x 47: sx is 40, and 47 < 50
// gives 40.
void Axis::SnapToGrid(int* x, int* y) const {
  if (!gridShown || !gridSnap) return;
  int gx = int(gridWidth * zoom), gy = int(gridHeight * zoom);
  if (gx <= 0 || gy <= 0) return;
  int sx = (*x / gx) * gx + GetImageX() % gx;
  int sy = (*y / gy) * gy + GetImageY() % gy;
  *x = double(*x) < sx + gx / 2.0 ? sx : sx + gx;
  *y = double(*y) < sy + gy / 2.0 ? sy : sy + gy;
}

// The local point under the screen centre is taken before and after scaling. Their difference,
// times the zoom, shifts the Axis so the same world point stays centred.
void Axis::SetZoom(double newZoom) {
  zoom = newZoom < kMinimumZoom ? kMinimumZoom : newZoom;
  KrImage* image = GetImage();
  int centreX = int(screenWidth * 0.5), centreY = int(screenHeight * 0.5);
  FixedPoint before[2], after[2];
  // Composites are recalculated from the root so that ScreenToLocal uses the current transforms.
  image->CalcCompositeFromRoot(0);
  image->ScreenToLocal(centreX, centreY, before, 0);
  FixedPoint scale = FixedPoint::FromDouble(zoom);
  image->SetScale(scale, scale, -1);
  image->CalcCompositeFromRoot(0);
  image->ScreenToLocal(centreX, centreY, after, 0);
  double dx = (after[0].ToInt() - before[0].ToInt()) * zoom;
  double dy = (after[1].ToInt() - before[1].ToInt()) * zoom;
  SetPosition(GetImageX() + dx, GetImageY() + dy, false);
}
