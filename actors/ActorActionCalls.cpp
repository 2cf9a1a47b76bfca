// Actor: what an actor asks of its Action (the event table shared by the
// actors of its name).
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/CreateEventWalk.h"

void Actor::SetAction(Action* newAction) {
  if (newAction == action) return;
  // The earlier Action's reference is given back: an actor holds one
  // reference on the Action it has, never more.
  Action* old = action;
  action = newAction;
  if (action) action->Retain();
  if (!old) CountActorWithoutAction(actorName, -1);
  if (!action) CountActorWithoutAction(actorName, +1);
  if (old) old->Release();
  CreateEventWalk::ActorChanged(this);
}

void Actor::ReleaseAction() {
  Action* old = action;
  action = nullptr;
  if (old) CountActorWithoutAction(actorName, +1);
  if (old) old->Release();
  CreateEventWalk::ActorChanged(this);
}

void Actor::RunDestroyActorEvent() {
  if (action) action->HandleDestroyActor(this);
}

void Actor::RunCreateActorEvent() {
  if (action) action->HandleCreateActor(this);
}

void Actor::RunOutOfVisionEvent() {
  if (action) action->HandleOutOfVision(this);
}

bool Actor::ActionHasCollisionEvents() const {
  return action && (action->HasCollision(true) || action->HasCollisionFinish(true));
}

bool Actor::ActionHasOutOfVisionEvents() const {
  return action && action->HasOutOfVision(true);
}

bool Actor::ActionOutOfViewFlag() const { return action && action->GetOutOfViewFlag(); }
