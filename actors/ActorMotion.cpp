// Actor: Move To (heading for a point of a reference actor and stopping
// exactly on it), paths and their origin, following the mouse.
#include <cmath>
#include <cstring>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorServices.h"
#include "actors/Direction.h"
#include "actors/GamePathLookup.h"
#include "foundation/FixedPoint.h"
#include "sprite/KrImage.h"

namespace {

// Script arguments may be anything: out-of-range values are held at the
// int range and a value that is not a number counts as 0.
int ToWholeUnits(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return int(value);
}

// The actor a Move To reference name stands for; null when it stands for
// none ("Mouse Position" is handled by the caller).
Actor* MoveToReference(Actor* mover, const char* name) {
  if (strcmp(name, "Event Actor") == 0) return Action::GetEventActor();
  if (strcmp(name, "Collide Actor") == 0) return Action::GetCollideActor();
  if (strcmp(name, "Parent Actor") == 0) return mover->GetParent();
  if (strcmp(name, "Creator Actor") == 0) return mover->GetCreator();
  if (name[0] == 0 || strcmp(name, "Game Center") == 0) return ActorServices::RootActor();
  ActorHost* controller = TheActorHost();
  return controller ? controller->FindActor(tvkString(name), kLookAtRunning | kLoadIfMissing) : nullptr;
}

// The screen point (x, y) of the reference actor's image stands for.
void ReferenceToScreen(Actor* reference, double x, double y, int* sx, int* sy) {
  KrImage* image = reference->GetImage();
  image->CalcCompositeFromRoot(0);
  FixedPoint screen[2];
  image->LocalToScreen(ToWholeUnits(x), ToWholeUnits(y), screen, 0);
  *sx = screen[0].ToInt();
  *sy = screen[1].ToInt();
}

}  // namespace

void Actor::MoveTo(double x, double y, double velocity, const char* relativeTo) {
  if (!relativeTo || !vars) return;
  int sx = 0, sy = 0;
  if (strcmp(relativeTo, "Mouse Position") == 0) {
    ActorHost* controller = TheActorHost();
    int mouseX = controller ? controller->MouseX() : 0;
    int mouseY = controller ? controller->MouseY() : 0;
    sx = ToWholeUnits(mouseX + x);
    sy = ToWholeUnits(mouseY + y);
  } else {
    Actor* reference = MoveToReference(this, relativeTo);
    ActorHost* controller = TheActorHost();
    if (!reference || !controller || !controller->IsValidActor(reference)) return;
    ReferenceToScreen(reference, x, y, &sx, &sy);
  }
  double tx = sx, ty = sy;
  if (parent) {
    KrImage* parentImage = parent->GetImage();
    parentImage->CalcCompositeFromRoot(0);
    FixedPoint local[2];
    parentImage->ScreenToLocal(sx, sy, local, 0);
    tx = local[0].ToInt();
    ty = local[1].ToInt();
  }
  double angle = PointDirection(vars->x, vars->y, tx, ty);
  double speed = std::fabs(velocity);
  if (angle == 0) {
    vars->xvelocity = speed;
    vars->yvelocity = 0;
  } else if (angle == 90) {
    vars->xvelocity = 0;
    vars->yvelocity = -speed;
  } else if (angle == 180) {
    vars->xvelocity = -speed;
    vars->yvelocity = 0;
  } else if (angle == 270) {
    vars->xvelocity = 0;
    vars->yvelocity = speed;
  } else {
    vars->xvelocity = speed * std::cos(angle * M_PI / 180);
    vars->yvelocity = -speed * std::sin(angle * M_PI / 180);
  }
  moving = 1;
  targetX = tx;
  targetY = ty;
}

void Actor::UpdateMoveTo() {
  if (!moving || !vars) return;
  double xv = vars->xvelocity, yv = vars->yvelocity;
  double x = vars->x, y = vars->y;
  bool reached = (xv > 0 && x >= targetX) || (yv > 0 && y >= targetY) ||
                 (xv < 0 && x <= targetX) || (yv < 0 && y <= targetY);
  if (!reached) return;
  vars->xvelocity = 0;
  vars->yvelocity = 0;
  SetPosition(targetX, targetY, false);
  moving = 0;
  OnMoveFinish();
}

void Actor::SetPath(const tvkString& name, int axis) {
  if (axis < 0 || axis > 2) return;
  tvkString lookup(name);
  Path* path = LookUpGamePath(&lookup);
  xPath = axis == 2 ? nullptr : path;
  yPath = axis == 1 ? nullptr : path;
  randomPath = name == "random path" ? 1 : 0;
  SetPathOrigin(GetImageX(), GetImageY());
}

void Actor::SetPathOrigin(int x, int y) {
  originX = x;
  originY = y;
  if (vars) {
    vars->pathxpos = 0;
    vars->pathypos = 0;
  }
}

void Actor::SetFollowMouse(int axis) { followMouseAxis = axis; }
