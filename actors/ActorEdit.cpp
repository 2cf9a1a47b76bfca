// ActorEdit: game-data actors and their event filters.
#include "actors/ActorEdit.h"

#include "actors/ActivationEventsCanvas.h"
#include "actors/ActorServices.h"
#include "actors/Axis.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrImage.h"

ActorEdit::ActorEdit(const tvkString& name, Actor* parent, bool isViewActor, int kindIn,
                     int widthIn, int heightIn)
    : Actor(name, parent, isViewActor ? kActorView : kindIn, widthIn, heightIn, false, 0, false,
            -1) {
  // Only sprite actors take animations: "icon" is index 0, "text" 1.
  AddAnimation(tvkString("icon"), tvkString("kefaiconActor.gif"), 1, 1, -1, -1, 0, false);
  AddAnimation(tvkString("text"), tvkString("kefaiconText.bmp"), 1, 1, -1, -1, 0, false);
  // A view actor keeps its position; any other actor starts at the origin with its path origin
  // there too.
  if (!isViewActor) {
    SetPathOrigin(0, 0);
    SetPosition(0, 0, false);
  }
  loadedActor = 1;
  ActorServices::BindNamedActorVariable(this);
}

ActorEdit::~ActorEdit() {
  // The Axis image is marked changed only while the activation canvas shows this actor's clone
  // name, so it is redrawn without the actor's links.
  if (ActivationEventsCanvas::ShowsActor(GetCloneName())) {
    if (Axis* axis = Axis::Instance()) axis->GetImage()->MarkChanged();
  }
}

bool ActorEdit::PlaysStandalone() const { return ActorServices::Standalone() && IsRunning(); }

void ActorEdit::OnCollision(Actor* other) {
  if (PlaysStandalone()) Actor::OnCollision(other);
}

uint32_t ActorEdit::OnTimer(stTimer* timer) {
  // When filtered out, this answers 0 rather than the Action's stored keep-running value.
  return PlaysStandalone() ? Actor::OnTimer(timer) : 0;
}

void ActorEdit::OnKeyDown(int key, int repeat) {
  if (PlaysStandalone()) Actor::OnKeyDown(key, repeat);
}

void ActorEdit::OnKeyUp(int key) {
  if (PlaysStandalone()) Actor::OnKeyUp(key);
}

bool ActorEdit::OnMouseButtonDown(int x, int y, int button) {
  if (ActorServices::InGame()) return Actor::OnMouseButtonDown(x, y, button);
  // Outside play the base method is never called, so its corner-resize capture never runs for
  // these actors.
  return true;
}

void ActorEdit::OnMouseButtonUp(int x, int y, int button) {
  // Read before the base call, because Actor::OnMouseButtonUp clears capturedActor.
  Actor* pressed = capturedActor;
  if (ActorServices::InGame()) Actor::OnMouseButtonUp(x, y, button);
  if (pressed == this && GetKind() == kActorCanvas && GetCanvasResource())
    GetCanvasResource()->MarkPixelsChanged();
  // Cleared here too, since outside play the base method is not called.
  capturedActor = 0;
}

void ActorEdit::OnDrawActor() {
  if (ActorServices::InGame()) Actor::OnDrawActor();
}

void ActorEdit::OnAnimationFinish() {
  if (ActorServices::InGame()) Actor::OnAnimationFinish();
}

void ActorEdit::OnPathFinish() {
  if (ActorServices::InGame()) Actor::OnPathFinish();
}

void ActorEdit::OnMouseEnter(int x, int y) {
  if (PlaysStandalone()) Actor::OnMouseEnter(x, y);
}

void ActorEdit::OnMouseLeave(int x, int y) {
  if (PlaysStandalone()) Actor::OnMouseLeave(x, y);
}

stCursor* ActorEdit::GetCursor() {
  if (ActorServices::InGame()) return Actor::GetCursor();
  return &cursor;
}
