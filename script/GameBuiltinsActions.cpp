// The builtins that run a built-in action: each hands the script's
// arguments, in order, to the action's executor and answers its result.
// Outside game mode they answer 0 and do nothing. A null or refused name
// reaches the executor as null, which makes it answer 0.
#include <cstring>

#include "actors/ActionExecutors.h"
#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "actors/Collisions.h"
#include "game/GameControl.h"
#include "script/ActorVariables.h"
#include "script/BuiltinArguments.h"
#include "script/GameBuiltinFunctions.h"

namespace {

// Each builtin below asks this before it makes its BuiltinCall, so outside game mode no argument
// is read and the answer is 0 without the executor being reached.
bool Playing() { return InGameModeNow(); }

// MoveTo on the collide actor: the velocities the move gave the event
// actor's block are copied into the collide actor's block, which is written
// back to the collide actor after the run.
void ShareVelocitiesWithCollideBlock() {
  // Any missing piece (no live event actor, no block on it, no live collide actor) leaves the
  // collide block as it was; a collide block address that stActorVars::At cannot turn into a block
  // does the same.
  Actor* eventActor = LiveEventActor();
  if (!eventActor || !eventActor->Vars() || !LiveCollideActor()) return;
  stActorVars* collide = stActorVars::At(CurrentCollideBlock());
  if (!collide) return;
  // Only the two velocity fields are copied; the rest of the collide block keeps what the run put
  // there.
  collide->xvelocity = eventActor->Vars()->xvelocity;
  collide->yvelocity = eventActor->Vars()->yvelocity;
}

}  // namespace

val_t BuiltinChangeAnimation() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeAnimation");
  // Each TextArgument that Name makes is a temporary that lives until the end of this full
  // expression, so the pointers get() hands out stay valid throughout the executor call and are
  // released once it returns.
  return IntResult(ExecChangeAnimation(call.Name(0).get(), call.Name(1).get(), call.Int(2)));
}

val_t BuiltinChangeAnimationDirection() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeAnimationDirection");
  return IntResult(ExecChangeAnimationDirection(call.Name(0).get(), call.Int(1)));
}

val_t BuiltinChangeTransparency() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeTransparency");
  return IntResult(ExecChangeTransparency(call.Name(0).get(), call.Double(1)));
}

val_t BuiltinCollisionState() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("CollisionState");
  // The cast keeps only the low eight bits of the script's int: a state of 257 reaches the
  // executor as 1, and -1 as 255.
  return IntResult(ExecCollisionState(call.Name(0).get(), static_cast<unsigned char>(call.Int(1))));
}

val_t BuiltinVisibilityState() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("VisibilityState");
  return IntResult(ExecVisibilityState(call.Name(0).get(), static_cast<unsigned char>(call.Int(1))));
}

val_t BuiltinChangePath() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangePath");
  return IntResult(ExecChangePath(call.Name(0).get(), call.Name(1).get(), call.Int(2)));
}

val_t BuiltinFollowMouse() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("FollowMouse");
  return IntResult(ExecFollowMouse(call.Name(0).get(), call.Int(1)));
}

val_t BuiltinChangeParent() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeParent");
  return IntResult(ExecChangeParent(call.Name(0).get(), call.Name(1).get()));
}

val_t BuiltinSendActivationEvent() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("SendActivationEvent");
  return IntResult(ExecSendActivationEvent(call.Name(0).get()));
}

val_t BuiltinChangeCursor() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeCursor");
  // Argument positions 0 to 5 follow the prototype's order: actor name, image name, horizontal and
  // vertical frame counts, then the hot spot's x and y.
  return IntResult(ExecChangeCursor(call.Name(0).get(), call.Name(1).get(), call.Int(2),
                                    call.Int(3), call.Int(4), call.Int(5)));
}

val_t BuiltinDestroyActor() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("DestroyActor");
  return IntResult(ExecDestroyActor(call.Name(0).get()));
}

val_t BuiltinCreateTimer() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("CreateTimer");
  return IntResult(ExecCreateTimer(call.Name(0).get(), call.Name(1).get(), call.Int(2)));
}

val_t BuiltinDestroyTimer() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("DestroyTimer");
  return IntResult(ExecDestroyTimer(call.Name(0).get()));
}

val_t BuiltinChangeZDepth() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ChangeZDepth");
  return IntResult(ExecChangeZDepth(call.Name(0).get(), call.Double(1)));
}

val_t BuiltinToAnteriorPosition() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ToAnteriorPosition");
  return IntResult(ExecToAnteriorPosition(call.Name(0).get()));
}

val_t BuiltinEventEnable() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("EventEnable");
  return IntResult(ExecEventEnable(call.Name(0).get(), call.Int(1)));
}

val_t BuiltinEventDisable() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("EventDisable");
  return IntResult(ExecEventDisable(call.Name(0).get(), call.Int(1)));
}

val_t BuiltinActorCount() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("ActorCount");
  return IntResult(ExecActorCount(call.Name(0).get()));
}

val_t BuiltinCollisionFree() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("CollisionFree");
  return IntResult(ExecCollisionFree(call.Name(0).get(), call.Int(1), call.Int(2)));
}

val_t BuiltinMoveToAction() {
  if (!Playing()) return IntResult(0);
  BuiltinCall call("MoveTo");
  // The name is held in a named TextArgument, not a temporary, because it is tested again after
  // ExecMoveTo returns.
  TextArgument target = call.Name(0);
  int result = ExecMoveTo(target.get(), call.Double(1), call.Double(2), call.Double(3),
                          call.Name(4).get(), nullptr, 0);
  // Only the exact name "Collide Actor" shares velocities; a refused or null name skips the
  // strcmp, and a name that differs in case or spacing does not match.
  if (target.get() && strcmp(target.get(), "Collide Actor") == 0) ShareVelocitiesWithCollideBlock();
  return IntResult(result);
}

val_t BuiltinPhysicalResponse() {
  if (!Playing()) return IntResult(0);
  // PhysicalResponse names no actor, so every argument is a number read by position: two ints,
  // then four doubles.
  BuiltinCall call("PhysicalResponse");
  return IntResult(ExecPhysicalResponse(call.Int(0), call.Int(1), call.Double(2), call.Double(3),
                                        call.Double(4), call.Double(5)));
}
