// Actor: the virtual event entry points. Each checks its bit of the event
// mask and, with an Action, hands the event to the Action's handler.
// Subclasses filter further (actors read from the game data pass input and
// timers on only in play).
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/Axis.h"
#include "actors/stTimer.h"
#include "foundation/FixedPoint.h"
#include "sprite/KrImage.h"

bool Actor::ContainsPoint(int, int) { return false; }

void Actor::OnCollision(Actor* other) {
  if (action && (eventMask & kMaskCollision)) action->HandleCollision(this, other);
}

void Actor::OnCollisionFinish(Actor* other) {
  if (action && (eventMask & kMaskCollisionFinish)) action->HandleCollisionFinish(this, other);
}

void Actor::OnActivationEvent(Actor* sender) {
  if (action && (eventMask & kMaskActivation)) action->HandleActivationEvent(this, sender);
}

// The keep-running value of the timer: with the timer bit clear the Action
// still answers what it stored for the id, so a disabled timer event keeps
// its timer alive without running anything.
uint32_t Actor::OnTimer(stTimer* timer) {
  if (!action || !timer) return 0;
  if (eventMask & kMaskTimer) return action->HandleTimer(this, timer->timerId);
  stTimerEvent* stored = action->GetTimersById().Find(timer->timerId);
  return stored ? stored->keepRunning : 0;
}

void Actor::OnKeyDown(int key, int repeat) {
  if (action && (eventMask & kMaskKeyDown)) action->HandleKeyDown(this, key, repeat);
}

void Actor::OnKeyUp(int key) {
  if (action && (eventMask & kMaskKeyUp)) action->HandleKeyUp(this, key);
}

namespace {

// Which editor corner a press at (lx, ly) of a width x height image hits
// with a margin m; -1 for none.
int CornerAt(int lx, int ly, int width, int height, int m) {
  if (lx <= m && ly <= m) return 0;
  if (ly <= m && lx >= width - m) return 1;
  if (lx <= m && ly >= height - m) return 2;
  if (ly >= height - m && lx >= width - m) return 3;
  return -1;
}

}  // namespace

bool Actor::OnMouseButtonDown(int x, int y, int button) {
  if (ActorServices::InGame()) {
    if (!action || !(eventMask & kMaskMouseButtonDown)) return false;
    return action->HandleMouseButtonDown(this, x, y, button);
  }
  if (kind != kActorCanvas && kind != kActorRegionRect && kind != kActorFilledRect) return false;
  // Editing: a press near a corner takes the mouse for a resize; anywhere
  // else the controller drags the actor.
  KrImage* image = GetImage();
  FixedPoint local[2];
  image->ScreenToLocal(x, y, local, 0);
  int lx = local[0].ToInt(), ly = local[1].ToInt();
  pressX = x;
  pressY = y;
  pressImageX = image->X(0);
  pressImageY = image->Y(0);
  width = GetWidth();
  height = GetHeight();
  Axis* axis = Axis::Instance();
  double zoom = axis && axis->zoom > 0 ? axis->zoom : 1.0;
  int corner = CornerAt(lx, ly, width, height, int(15 / zoom));
  if (corner < 0) return true;
  capturedActor = this;
  cornerMode = corner;
  return false;
}

void Actor::OnMouseButtonUp(int x, int y, int button) {
  capturedActor = nullptr;
  if (action && (eventMask & kMaskMouseButtonUp)) action->HandleMouseButtonUp(this, x, y, button);
}

void Actor::OnActorMessage(Actor* sender, int value1, int value2) {
  if (action && (eventMask & kMaskActorMessage))
    action->HandleActorMessage(this, sender, value1, value2);
}

// A text set while the actor was hidden is shown at its first draw in view.
void Actor::OnDrawActor() {
  if (textChangePending && IsImageVisible() && vars) {
    SetTextString(tvkString(vars->text));
    textChangePending = 0;
  }
  if (action && (eventMask & kMaskDrawActor)) action->HandleDrawActor(this);
}

void Actor::OnAnimationFinish() {
  if (action && (eventMask & kMaskAnimationFinish)) action->HandleAnimationFinish(this);
}

void Actor::OnPathFinish() {
  if (action && (eventMask & kMaskPathFinish)) action->HandlePathFinish(this);
}

void Actor::OnMouseEnter(int, int) {
  if (action && (eventMask & kMaskMouseEnter)) action->HandleMouseEnter(this);
}

void Actor::OnMouseLeave(int, int) {
  if (action && (eventMask & kMaskMouseLeave)) action->HandleMouseLeave(this);
}

void Actor::OnMouseMove(int x, int y) {
  if (ActorServices::InGame() && action && (eventMask & kMaskMouseMove))
    action->HandleMouseMove(this, x, y);
}

void Actor::OnMoveFinish() {
  if (action && (eventMask & kMaskMoveFinish) && action->HasMoveFinish(true))
    action->HandleMoveFinish(this);
}

void Actor::NoOperation() {}

const char* Actor::GetToolTip() { return nullptr; }
