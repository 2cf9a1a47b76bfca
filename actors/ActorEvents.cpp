// Actor: the event switches (mask and collision state), the Action's
// out-of-view flag, the counting of "All Actors" activation senders and the
// actor an editor corner press captured.
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"

// A single captured actor is shared by all actors. A corner press sets it, a button up clears it,
// and LiveCapturedActor drops it once its actor is gone.
Actor* Actor::capturedActor = nullptr;

void Actor::SetEventMask(uint32_t bits, bool on) {
  // Sets or clears only the given bits: a mask of 0b0101 with bits 0b0011 becomes 0b0111 when on
  // and 0b0100 when off.
  eventMask = on ? (eventMask | bits) : (eventMask & ~bits);
  if (!(bits & kMaskCollision)) return;
  ActorHost* controller = TheActorHost();
  if (on) {
    // The actor joins the collision set only when its Action has collision events, collisions are
    // enabled and the collision bit is set; SetCollisionState checks the same three.
    if (ActionHasCollisionEvents() && collisionEnabled) {
      if (controller) controller->AddCollisionActor(this);
      inCollisionSet = 1;
    }
  } else {
    // The removal is posted as a message and served later, but inCollisionSet clears at once.
    if (controller)
      controller->PostMessage(this, this, kMessageRemoveCollisionActor, kMessageRemoveCollisionActor);
    inCollisionSet = 0;
  }
}

void Actor::SetCollisionState(bool on) {
  collisionEnabled = on ? 1 : 0;
  ActorHost* controller = TheActorHost();
  if (!on) {
    if (controller)
      controller->PostMessage(this, this, kMessageRemoveCollisionActor, kMessageRemoveCollisionActor);
    inCollisionSet = 0;
    return;
  }
  if (ActionHasCollisionEvents() && (eventMask & kMaskCollision)) {
    if (controller) controller->AddCollisionActor(this);
    inCollisionSet = 1;
  }
}

int Actor::GetActionFlag() { return action && action->GetOutOfViewFlag() ? 1 : 0; }

void Actor::SetActionFlag(int value) {
  if (action) action->SetOutOfViewFlag(value != 0);
}

bool Actor::CountActivationSender(const char* senderCloneName) {
  sendersReceived.Add(tvkString(senderCloneName ? senderCloneName : ""), 1);
  // Returns true once the entry count equals expectedSenders, then clears the entries so the next
  // round starts from zero; a null sender is counted under the empty name.
  if (int(sendersReceived.numItems) != expectedSenders) return false;
  sendersReceived.Clear();
  return true;
}

namespace {

// The captured actor while it lives (a deleted one is forgotten).
Actor* LiveCapturedActor() {
  ActorHost* controller = TheActorHost();
  // A deleted captured actor is forgotten. With no host installed, the pointer is kept as it is.
  if (Actor::capturedActor && controller && !controller->IsValidActor(Actor::capturedActor))
    Actor::capturedActor = nullptr;
  return Actor::capturedActor;
}

}  // namespace

void Actor::ReleaseCapturedMouse() {
  ActorHost* controller = TheActorHost();
  if (Actor* captured = LiveCapturedActor())
    captured->OnMouseButtonUp(controller ? controller->MouseX() : 0, controller ? controller->MouseY() : 0, 0);
}

void Actor::SendMouseMoveToCaptured(int x, int y) {
  if (Actor* captured = LiveCapturedActor()) captured->OnMouseMove(x, y);
}
