// Actor: the virtual event entry points.
//
// Least versions until actor events exist: an entry point hands its event to
// the Action when the mask bit is set, nothing more (no mouse capture, no
// editor drag, no timers).
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorServices.h"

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

uint32_t Actor::OnTimer(stTimer*) { return 0; }

void Actor::OnKeyDown(int key, int repeat) {
  if (action && (eventMask & kMaskKeyDown)) action->HandleKeyDown(this, key, repeat);
}

void Actor::OnKeyUp(int key) {
  if (action && (eventMask & kMaskKeyUp)) action->HandleKeyUp(this, key);
}

bool Actor::OnMouseButtonDown(int x, int y, int button) {
  if (!ActorServices::InGame() || !action || !(eventMask & kMaskMouseButtonDown)) return false;
  return action->HandleMouseButtonDown(this, x, y, button);
}

void Actor::OnMouseButtonUp(int x, int y, int button) {
  if (action && (eventMask & kMaskMouseButtonUp)) action->HandleMouseButtonUp(this, x, y, button);
}

void Actor::OnActorMessage(Actor* sender, int value1, int value2) {
  if (action && (eventMask & kMaskActorMessage))
    action->HandleActorMessage(this, sender, value1, value2);
}

void Actor::OnDrawActor() {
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
