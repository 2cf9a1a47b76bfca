// Actor: placement, the per-frame view test, saved positions and deferred
// actions.
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/Collisions.h"
#include "actors/ActorServices.h"
#include "actors/Axis.h"
#include "actors/ViewPlacement.h"
#include "actors/stAction.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

// Setting the point the actor already has does nothing: no redraw, no moved flag and no
// NoteActorMoved; an actor without vars is never placed.
void Actor::SetPosition(double x, double y, bool snap) {
  if (!vars || (vars->x == x && vars->y == y)) return;
  KrImage* image = GetImage();
  KrStage* stage = ActorServices::Stage();
  // The old bounds are invalidated before the move so that the area the actor leaves gets redrawn.
  if (stage) stage->InvalidateRect(image->Bounds(0), 0);
  image->SetPosition(FixedPoint::FromDouble(x), FixedPoint::FromDouble(y), -1);
  image->CalcComposite(0);
  Actor* root = ActorServices::RootActor();
  ActorHost* controller = TheActorHost();
  int snappedX = 0, snappedY = 0;
  // When the controller snaps the sprite to the root's edges, the snapped sprite point replaces
  // the requested x and y, and the bounds are invalidated once more.
  if (snap && sprite && controller && root &&
      controller->SnapToActorEdges(sprite, root->GetImage(), &snappedX, &snappedY)) {
    if (stage) stage->InvalidateRect(image->Bounds(0), 0);
    image->CalcComposite(0);
    x = sprite->X(0);
    y = sprite->Y(0);
  }
  vars->x = x;
  vars->y = y;
  // The screen fields are the composite placement rounded to whole pixels.
  vars->xscreen = image->CompositePlacement(0).x.ToIntRounded();
  vars->yscreen = image->CompositePlacement(0).y.ToIntRounded();
  movedFlag = 1;
  NoteActorMoved(this);
}

// Converts through the parent's image into parent coordinates, then stores the given screen values
// unrounded over the ones SetPosition wrote, even when the position was unchanged.
void Actor::SetScreenPosition(double xscreen, double yscreen) {
  if (parent) {
    FixedPoint local[2];
    parent->GetImage()->ScreenToLocalFixed(FixedPoint::FromDouble(xscreen),
                                           FixedPoint::FromDouble(yscreen), local, 0);
    SetPosition(local[0].ToDouble(), local[1].ToDouble(), false);
  } else {
    SetPosition(xscreen, yscreen, false);
  }
  if (vars) {
    vars->xscreen = xscreen;
    vars->yscreen = yscreen;
  }
}

void Actor::CenterOnView() {
  Axis* axis = Axis::Instance();
  int screenWidth = axis ? axis->ScreenWidth() : ActorServices::ScreenWidth();
  int screenHeight = axis ? axis->ScreenHeight() : ActorServices::ScreenHeight();
  // Example: a 640 by 480 screen gives 320, 240; a canvas 100 wide and 50 high is moved back by
  // half its size to 270, 215 so that its middle sits there.
  int x = screenWidth / 2, y = screenHeight / 2;
  if (kind == kActorCanvas || kind == kActorRegionRect || kind == kActorFilledRect) {
    x -= GetWidth() / 2;
    y -= GetHeight() / 2;
  }
  SetScreenPosition(x, y);
  // The path restarts from the new place.
  if (vars) SetPathOrigin(int(vars->x), int(vars->y));
}

// Refreshes the image's bounds, redraws its old area when they changed, and tests them against the
// view's bounds widened by the view margin.
void Actor::UpdateViewVisibility() {
  Actor* view = ActorServices::ViewActor();
  if (!view) return;
  KrImage* image = GetImage();
  KrImage* viewImage = view->GetImage();
  KrBounds before = image->Bounds(0);
  // When ViewPlacement::Refresh returns false, the composite is computed here instead.
  if (!ViewPlacement::Refresh(viewImage)) image->CalcComposite(0);
  const KrBounds& now = image->Bounds(0);
  if (now != before)
    if (KrStage* stage = ActorServices::Stage()) stage->InvalidateRect(before, 0);
  KrBounds viewRect = viewImage->Bounds(0);
  viewRect.Inflate(ActorServices::ViewMargin());
  bool nowInView = inView != 0;
  // Invalid bounds keep the previous in-view state and raise no destroy request or out-of-vision
  // event.
  if (now.IsValid()) {
    nowInView = now.Intersects(viewRect);
    // An actor outside the view that belongs to no region asks for its own destruction through the
    // frame step's marker.
    if (!nowInView && GetRegionCount() <= 0)
      RequestDestroy(this, this, kMessageDestroyActor, kMessageDestroyActor);
    if (!nowInView && ActionHasOutOfVisionEvents()) RunOutOfVisionEvent();
  }
  SetInView(nowInView);
}

void Actor::SetInView(bool nowInView) {
  inView = nowInView ? 1 : 0;
  // Only a running actor changes its active state.
  if (!running) return;
  ActorHost* controller = TheActorHost();
  if (active) {
    // An active actor goes inactive only when out of view and its action has the out-of-view flag;
    // leaving the active and collision sets is posted as markers for the next frame, while joining
    // the collision set happens at once.
    if (action && ActionOutOfViewFlag() && !nowInView) {
      active = 0;
      if (controller) {
        controller->PostMessage(this, this, kMessageRemoveActiveActor, kMessageRemoveActiveActor);
        if (inCollisionSet)
          controller->PostMessage(this, this, kMessageRemoveCollisionActor,
                                  kMessageRemoveCollisionActor);
      }
    }
  } else if (nowInView) {
    active = 1;
    if (controller) {
      controller->PostMessage(this, this, kMessageAddActiveActor, kMessageAddActiveActor);
      if (inCollisionSet) controller->AddCollisionActor(this);
    }
  }
}

void Actor::SavePositionVars() {
  if (!vars) return;
  savedX = vars->x;
  savedY = vars->y;
  savedPathX = vars->pathxpos;
  savedPathY = vars->pathypos;
  // The frame is saved here but RestorePreviousPosition does not restore it.
  savedFrame = GetSpriteFrame();
  savedValid = 1;
}

void Actor::RestorePreviousPosition() {
  SetPosition(savedX, savedY, false);
  if (vars) {
    vars->pathxpos = savedPathX;
    vars->pathypos = savedPathY;
  }
}

void Actor::AddPendingAction(stAction* pending) {
  if (!pending) return;
  // Actions with the stamp of the one added just before form a group keyed by stamp; the earlier
  // one joins when the second arrives. Example: stamps 5, 5, 5 give the group a, b, c.
  if (pending->stamp == lastPendingStamp && lastPending) {
    GlSList<stAction*>* group = pendingGroups.Find(pending->stamp);
    if (!group) {
      group = pendingGroups.FindOrAdd(pending->stamp);
      group->PushBack(lastPending);
    }
    group->PushBack(pending);
  } else if (pending->dropPending) {
    pendingActions.Clear();
  }
  pendingActions.PushBack(pending);
  lastPending = pending;
  lastPendingStamp = pending->stamp;
}

namespace {

bool MatchesFrame(const stAction* pending, double animpos, const tvkString& animation) {
  bool frameMatches = false;
  // At most kFrameListSize frames are checked; an empty frameAnimation matches any animation.
  int count = pending->frameCount < stAction::kFrameListSize ? pending->frameCount
                                                             : stAction::kFrameListSize;
  for (int i = 0; i < count && !frameMatches; ++i) frameMatches = pending->frames[i] == animpos;
  if (!frameMatches) return false;
  return pending->frameAnimation[0] == 0 || animation == pending->frameAnimation;
}

}  // namespace

void Actor::RunPendingActions() {
  if (pendingActions.Empty() || !vars) return;
  GlMap<stAction*, char, GlPointerHash<stAction*> > done(64, 60);
  GlSListIterator<stAction*> it(pendingActions);
  for (it.Begin(); !it.Done(); it.Next()) {
    stAction* pending = it.Current();
    if (done.Find(pending) || pending->executionType != stAction::kRunDeferred) continue;
    if (!MatchesFrame(pending, vars->animpos, currentAnimation)) continue;
    if (action) Action::Execute(pending, this, nullptr, false, true);
    // Once one member of a group runs, every member is marked done so none of the rest runs.
    if (GlSList<stAction*>* group = pendingGroups.Find(pending->stamp)) {
      GlSListIterator<stAction*> member(group);
      for (member.Begin(); !member.Done(); member.Next()) done.Add(member.Current(), 1);
      pendingGroups.Remove(pending->stamp);
    }
    done.Add(pending, 1);
  }
  GlSList<stAction*> kept;
  GlSListIterator<stAction*> keep(pendingActions);
  for (keep.Begin(); !keep.Done(); keep.Next())
    if (!done.Find(keep.Current())) kept.PushBack(keep.Current());
  pendingActions = kept;
  // Clearing lastPending keeps a later action with the same stamp from joining a group already
  // removed.
  if (lastPending && done.Find(lastPending)) lastPending = nullptr;
}
