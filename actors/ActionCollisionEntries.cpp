// Least versions until the collision tests exist: collision events and the
// per-frame test of an actor do nothing.
#include "actors/Action.h"

void Action::HandleCollision(Actor*, Actor*) {}
void Action::HandleCollisionFinish(Actor*, Actor*) {}
void Action::CheckAllCollisions(Actor*) {}
