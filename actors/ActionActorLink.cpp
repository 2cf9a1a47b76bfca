// The actor's side of what event handling asks.
#include "actors/ActionActorLink.h"

#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/Path.h"
#include "actors/Text.h"
#include "actors/stAction.h"
#include "actors/stSequence.h"

// Without an actor every bit is set, so a test of any event bit against this mask passes.
uint32_t ActorEventMask(Actor* actor) { return actor ? actor->GetEventMask() : 0xFFFFFFFFu; }

bool ActorCreateEventFired(Actor* actor) { return actor && actor->createEventFired; }

void ActorSetCreateEventFired(Actor* actor) {
  if (actor) actor->createEventFired = 1;
}

const char* ActorCurrentAnimation(Actor* actor) {
  // An actor without an animation name answers "" rather than null, the same as no actor.
  if (!actor || actor->currentAnimation.length == 0) return "";
  return actor->currentAnimation.GetCharBuf();
}

namespace {
// The path's name lives as long as this buffer's next use.
tvkString& PathNameBuffer() {
  // Every call shares this one buffer and overwrites it, so the pointer ActorPathName returns
  // stays good only until the next call.
  static tvkString name;
  return name;
}
}  // namespace

const char* ActorPathName(Actor* actor) {
  if (!actor) return nullptr;
  // The x path wins; the y path is used only when there is no x path.
  Path* path = actor->xPath ? actor->xPath : actor->yPath;
  if (!path) return nullptr;
  PathNameBuffer() = path->GetName();
  return PathNameBuffer().GetCharBuf();
}

const char* ActorCloneName(Actor* actor) { return actor ? actor->GetCloneNameText() : ""; }

bool ActorCountActivationSender(Actor* actor, const char* senderCloneName) {
  return actor && actor->CountActivationSender(senderCloneName);
}

bool ActorHasAnimation(Actor* actor, const char* animationName) {
  // An actor whose sequences are null has no animations, so the lookup is skipped and the answer
  // is false.
  return actor && actor->sequences && actor->sequences->byName.Find(animationName) != nullptr;
}

void ActorAddPendingAction(Actor* actor, stAction* record) {
  if (actor) actor->AddPendingAction(record);
}

uint32_t ActorInstanceNumber(Actor* actor) { return actor ? actor->GetInstanceNumber() : 0; }

bool ActorsBeingClearedForEdit() {
  ActorHost* control = TheActorHost();
  return control && control->IsClearing();
}

bool ActorIsLive(Actor* actor) {
  ActorHost* control = TheActorHost();
  // Live means the host still counts the actor as valid; with no host, no actor is live.
  return actor && control && control->IsValidActor(actor);
}

bool ActorIsView(Actor* actor) { return actor && actor->IsView(); }

bool ActorIsRunning(Actor* actor) { return actor && actor->IsRunning(); }

Actor* ActorParentUnlessRoot(Actor* actor) {
  if (!actor) return nullptr;
  Actor* parent = actor->GetParent();
  // A parent that is the root actor is answered as null, so callers never reach the root this way.
  return parent == ActorServices::RootActor() ? nullptr : parent;
}

Actor* ActorCreator(Actor* actor) { return actor ? actor->GetCreator() : nullptr; }

bool ForEachActorNamed(const char* name, void (*visit)(Actor* actor, void* context), void* context) {
  GlSList<Actor*>* list = ActorsByName().Find(name);
  // An existing list answers true even when none of its actors is live and visit is never called.
  if (!list) return false;
  // A copy: giving an actor its text must not disturb the walk.
  GlSList<Actor*> actors(*list);
  GlSListIterator<Actor*> it(actors);
  for (it.Begin(); !it.Done(); it.Next()) {
    // Liveness is checked as each actor's turn comes, so an actor that an earlier visit removed is
    // skipped.
    if (ActorIsLive(it.Current())) visit(it.Current(), context);
  }
  return true;
}

Actor* ActorByCloneName(const char* cloneName) {
  ActorHost* control = TheActorHost();
  if (!control) return nullptr;
  // With no host the answer is null; otherwise the host searches running actors and may load a
  // missing one.
  return control->FindActor(tvkString(cloneName), kLookAtRunning | kLoadIfMissing);
}

// A new text in the record's font, white, left-aligned at (0, 0) with no
// options; "no text" (or an empty one) removes the actor's text. A font the
// game data lacks gives no text either.
void ActorSetTextFromRecord(Actor* actor, const stAction* text) {
  if (!actor) return;
  Text* made = 0;
  if (text && text->params.setText.text[0]) {
    const stSetTextParams& p = text->params.setText;
    made = actor->CreateText(tvkString(p.text), 0, 0, 3, 255, 255, 255, tvkString(p.fontName),
                             p.fontParam1, p.fontParam2, false, false, false, false, 0, 0, 0);
  }
  actor->SetText(made);
}
