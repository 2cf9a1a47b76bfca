// Actor: the animation and text operations the appearance and variable
// block code call.
//
// Least versions until actor motion, animation and actor text exist:
// SetAnimation makes the sprite on first use and shows the named action
// (no sequences, no rotation names); SetAnimationFrame shows a frame of the
// current action; SetTextString hands the text to the actor's Text.
#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/Text.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"

bool Actor::SetAnimation(const tvkString& animationName, bool keepFrame) {
  if (kind != kActorSprite || !spriteResource) return false;
  if (!sprite) {
    sprite = new KrSprite(spriteResource, this);
    InsertNode(sprite, kDepthBase + ActorDepthCounter);
  }
  int frame = sprite->Frame();
  if (!sprite->ShowAction(animationName)) return false;
  currentAnimation = animationName;
  sprite->ShowFrame(keepFrame ? frame : 0);
  if (vars) {
    vars->animpos = sprite->Frame() < 0 ? 0 : sprite->Frame();
    vars->nframes = sprite->NumFrames();
  }
  return true;
}

void Actor::SetAnimationFrame(unsigned int frame) {
  if (!sprite) return;
  sprite->ShowFrame(frame > 0x7FFFFFFFu ? 0x7FFFFFFF : int(frame));
  if (vars) vars->animpos = sprite->Frame() < 0 ? 0 : sprite->Frame();
}

void Actor::SetTextString(const tvkString& newText) {
  if (text) text->SetString(newText);
  textChangePending = 0;
}

// Until actor timers exist no timer is ever started, so there is nothing to
// stop; the set is emptied.
void Actor::ReleaseTimers() { timers.Clear(); }
