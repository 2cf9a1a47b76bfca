// Actor: the animation table (the animations of the sprite and the frame
// lists, as Sequence entries shared by every actor of the name), the
// animation shown, its frame and its playing state.
#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/Sequence.h"
#include "sprite/KrAction.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"

namespace {

// The first two entries of a loaded actor's table are built in ("icon" and
// "text"); indexes count from the third.
constexpr int kBuiltInEntries = 2;

// Adds the entry to both the name map and the ordered list. The two must stay in step: look-ups go
// through byName, while positions and indexes walk inOrder. RemoveSequence takes an entry out of
// both.
void AppendEntry(stSequence* table, Sequence* entry) {
  table->byName.Add(entry->GetName(), entry);
  table->inOrder.PushBack(entry);
}

}  // namespace

// Works only for a sprite actor that has a sprite resource and a table; otherwise it returns
// false. With replace, the resource's animation of that name is deleted first, so a fresh KrAction
// is built from the given definition. An existing animation with no frames gets the definition
// filled in, and one with frames is kept as it is.
bool Actor::AddAnimation(const tvkString& name, const tvkString& imageFile, int16_t framesH,
                         int16_t framesV, int16_t hotSpotX, int16_t hotSpotY, uint16_t rate,
                         bool replace) {
  if (kind != kActorSprite || !spriteResource || !sequences) return false;
  if (replace) spriteResource->DeleteAction(name);
  KrAction* animation = spriteResource->FindAction(name);
  if (!animation) {
    spriteResource->InsertAction(
        new KrAction(name, imageFile, framesH, framesV, hotSpotX, hotSpotY, int16_t(rate)));
  } else if (animation->NumFrames() == 0) {
    animation->SetDefinition(name, imageFile, framesH, framesV, hotSpotX, hotSpotY, int16_t(rate));
  }
  // The table gains an entry only for a new name, so repeated calls never duplicate entries.
  if (!sequences->byName.Find(name)) {
    Sequence* entry = new Sequence(Sequence::kPlainAnimation);
    entry->SetAnimationName(name);
    entry->SetName(name);
    AppendEntry(sequences, entry);
  }
  currentAnimation = name;
  // The sprite is created on the first animation added and then reused by later calls.
  if (!sprite) {
    sprite = new KrSprite(spriteResource, this);
    // Outside play, an actor placed directly under the root actor advances the depth counter
    // before its new sprite is inserted at a depth taken from that counter.
    if (!ActorServices::InGame() && parent == ActorServices::RootActor()) AdvanceDepthCounter();
    InsertNode(sprite, DepthPastCounter(kDepthBase));
    SetPosition(0, 0, false);
  }
  return true;
}

// Does nothing without a sprite and a table. An existing entry of the name is reused with its
// animation name and frame text unchanged, but its frame rate is still set from rate. A new entry
// is a frame list, and a null framesText is stored as empty.
void Actor::AddSequence(const tvkString& name, const tvkString& animationName,
                        const char* framesText, uint16_t rate) {
  if (!sprite || !sequences) return;
  Sequence** found = sequences->byName.Find(name);
  Sequence* entry = found ? *found : nullptr;
  if (!entry) {
    entry = new Sequence(Sequence::kFrameList);
    entry->SetAnimationName(animationName);
    entry->SetName(name);
    entry->SetFramesText(framesText ? framesText : "", rate);
    AppendEntry(sequences, entry);
  }
  currentAnimation = name;
  sprite->ShowAction(entry->GetAnimationName());
  // A frame list starts on the frame at its first position; a plain animation starts on frame 0.
  SetAnimationFrame(entry->GetType() == Sequence::kFrameList ? entry->GetFrame(0) : 0);
  entry->SetFrameRate(rate);
  if (vars) {
    vars->animindex = GetAnimationIndex(name);
    vars->nframes = sprite->NumFrames();
  }
}

// Returns false for a non-sprite actor, a missing table or sprite, or a name the table lacks.
bool Actor::SetAnimation(const tvkString& name, bool keepFrame) {
  // Only the actor's own table counts: an animation its sprite resource
  // holds but the table lacks is not the actor's, and changes nothing.
  if (kind != kActorSprite || !sequences) return false;
  Sequence** found = sequences->byName.Find(name);
  if (!sprite || !found) return false;
  Sequence* entry = *found;
  // The frame and the bounds are read before the switch. The old area can then be redrawn on the
  // stage, and keepFrame can reuse the old frame position.
  int frame = sprite->Frame();
  KrBounds before = sprite->Bounds(0);
  currentAnimation = name;
  sprite->ShowAction(entry->GetAnimationName());
  sprite->CalcComposite(0);
  if (KrStage* stage = ActorServices::Stage()) {
    stage->InvalidateRect(before, 0);
    // The old rectangle is always invalidated; the new one only when the bounds differ, since
    // equal bounds are already covered.
    if (sprite->Bounds(0) != before) stage->InvalidateRect(sprite->Bounds(0), 0);
  }
  if (!keepFrame || frame < 0) frame = 0;
  // For a frame list, the kept position is looked up in the entry's list instead of being used as
  // a frame number.
  if (entry->GetType() == Sequence::kFrameList) frame = entry->GetFrame(frame);
  SetAnimationFrame(unsigned(frame));
  if (vars) {
    vars->animindex = GetAnimationIndex(name);
    vars->nframes = sprite->NumFrames();
    vars->width = GetWidth();
    vars->height = GetHeight();
  }
  return true;
}

// Clamps to the sprite's frames. For example, 10 on a 4-frame sprite shows frame 3, and 0xFFFFFFFF
// shows frame 0. With zero frames, count - 1 is -1, which the second test raises to 0. Without a
// sprite, animpos takes the unclamped value.
void Actor::SetAnimationFrame(unsigned int requested) {
  // Callers pass the block's value as unsigned: above INT_MAX it was
  // negative and shows the first frame.
  int frame = requested > 0x7FFFFFFFu ? 0 : int(requested);
  if (sprite) {
    int count = sprite->NumFrames();
    if (frame > count - 1) frame = count - 1;
    if (frame < 0) frame = 0;
    sprite->ShowFrame(frame);
  }
  if (vars) vars->animpos = frame;
}

// Forward and backward set the direction and set the steps to -1. Stopped sets the steps to 0 and
// keeps the direction. Any other value changes nothing.
void Actor::SetAnimationState(int state) {
  switch (state) {
    case kForward:
      animationForward = 1;
      animationSteps = -1;
      break;
    case kBackward:
      animationForward = 0;
      animationSteps = -1;
      break;
    case kStopped:
      animationSteps = 0;
      break;
    default:
      break;
  }
}

// The position counts from the table's first entry, built-ins included, unlike GetAnimationIndex.
// *entry is cleared first, so every failing path, whether negative or past the end, leaves it null
// and returns an empty string.
tvkString Actor::GetAnimationName(int position, Sequence** entry) {
  if (entry) *entry = nullptr;
  if (kind != kActorSprite || !sequences || position < 0) return tvkString("");
  GlSListIterator<Sequence*> it(sequences->inOrder);
  int at = 0;
  for (it.Begin(); !it.Done(); it.Next(), ++at) {
    if (at != position) continue;
    if (entry) *entry = it.Current();
    return it.Current()->GetName();
  }
  return tvkString("");
}

// Skips the built-in entries. With a table of icon, text, walk and run, "run" gives 3 - 2 = 1. A
// name found only among the built-ins gives -1. Unlike GetAnimationName, this needs a sprite.
int Actor::GetAnimationIndex(const tvkString& name) {
  if (!sprite || !sequences) return -1;
  GlSListIterator<Sequence*> it(sequences->inOrder);
  int at = 0;
  for (it.Begin(); !it.Done(); it.Next(), ++at) {
    if (at >= kBuiltInEntries && it.Current()->GetName() == name) return at - kBuiltInEntries;
  }
  return -1;
}

// A table without the two built-in entries (an actor made in play) counts
// no negative number of animations.
int Actor::GetAnimationCount() {
  if (kind != kActorSprite || !sequences) return 0;
  // A table of 5 entries counts 3 animations.
  int count = int(sequences->byName.numItems) - kBuiltInEntries;
  return count < 0 ? 0 : count;
}

Sequence* Actor::FindSequence(const tvkString& name) {
  if (!sequences) return nullptr;
  Sequence** found = sequences->byName.Find(name);
  return found ? *found : nullptr;
}

bool Actor::HasAnimation(const tvkString& name) {
  return kind == kActorSprite && FindSequence(name) != nullptr;
}

Sequence* Actor::GetCurrentSequence() { return sprite ? FindSequence(currentAnimation) : nullptr; }

// The sprite switches to "icon" whether or not the removed entry was shown. Only a plain-animation
// entry deletes the resource's KrAction; a frame list only names one. The entry leaves both the
// map and the list before it is deleted.
void Actor::RemoveSequence(const tvkString& name) {
  Sequence* entry = kind == kActorSprite && sprite ? FindSequence(name) : nullptr;
  if (!entry) return;
  sprite->ShowAction(tvkString("icon"));
  if (entry->GetType() == Sequence::kPlainAnimation && spriteResource)
    spriteResource->DeleteAction(name);
  sequences->byName.Remove(name);
  sequences->inOrder.Remove(entry);
  delete entry;
}
