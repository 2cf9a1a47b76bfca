// Actor: parents (kept free of cycles), the root, creators and actor
// messages.
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorServices.h"
#include "actors/CreateEventWalk.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"

void Actor::LinkParent(Actor* newParent) {
  if (parent == newParent) return;
  if (parent) --parent->childCount;
  parent = newParent;
  if (parent) ++parent->childCount;
}

bool Actor::IsAncestorOf(const Actor* other) const {
  // A chain longer than the number of actors alive can only be a cycle;
  // the walk stops there whatever the data did.
  int limit = LiveCount() + 1;
  for (const Actor* at = other; at && limit-- > 0; at = at->parent)
    if (at == this) return true;
  return false;
}

// Moves the visual under newParent's visual (the tree's default parent
// without one). False when the tree refuses or either node is not in it.
static bool MoveNodeUnder(Actor* child, Actor* newParent) {
  KrNodeTree* tree = ActorServices::Tree();
  KrImage* node = child->GetImage();
  if (!tree || !tree->Contains(node)) return false;
  KrImNode* target = newParent ? newParent->GetImage() : tree->DefaultParent();
  if (!tree->Contains(target)) target = tree->DefaultParent();
  if (node->Parent() == target) return true;
  return tree->MoveUnder(target, node);
}

// The point of the actor's screen position in newParent's coordinates.
static void ScreenPositionUnder(Actor* actor, Actor* newParent, double* x, double* y) {
  KrImage* image = actor->GetImage();
  image->CalcCompositeFromRoot(0);
  const KrPlacement& screen = image->CompositePlacement(0);
  *x = screen.x.ToDouble();
  *y = screen.y.ToDouble();
  if (!newParent) return;
  KrImage* parentImage = newParent->GetImage();
  parentImage->CalcCompositeFromRoot(0);
  FixedPoint local[2];
  parentImage->ScreenToLocalFixed(screen.x, screen.y, local, 0);
  *x = local[0].ToDouble();
  *y = local[1].ToDouble();
}

int Actor::SetParent(Actor* newParent) {
  if (!newParent) {
    ReparentToAxis();
    return 1;
  }
  if (newParent == parent) return 3;
  if (IsAncestorOf(newParent)) {
    tvkLog(TVK_LOG_WARNING, "ACTOR", "\"%s\" cannot become the parent of \"%s\": it descends from it",
           newParent->GetCloneNameText(), GetCloneNameText());
    return 2;
  }
  // A parent that shows nothing in the tree yet (a sprite actor before its
  // first animation) takes the node under the tree's default parent, in
  // screen coordinates.
  KrNodeTree* tree = ActorServices::Tree();
  bool nodeInTree = tree && tree->Contains(GetImage());
  bool parentInTree = tree && tree->Contains(newParent->GetImage());
  double x = 0, y = 0;
  ScreenPositionUnder(this, parentInTree ? newParent : nullptr, &x, &y);
  if (nodeInTree && !MoveNodeUnder(this, newParent)) return 2;
  LinkParent(newParent);
  if (nodeInTree) {
    SetPosition(x, y, false);
    if (vars) SetPathOrigin(int(vars->x), int(vars->y));
  }
  if (vars) {
    savedX = vars->x;
    savedY = vars->y;
    if (previousVars) {
      previousVars->x = vars->x;
      previousVars->y = vars->y;
    }
  }
  return 3;
}

int Actor::SetParentByName(const tvkString& name) {
  ActorHost* controller = TheActorHost();
  Actor* found = controller ? controller->FindActor(name, kLookAtRunning | kLoadIfMissing) : nullptr;
  return SetParent(found);
}

void Actor::ReparentToAxis() {
  Actor* root = ActorServices::RootActor();
  if (!root || root == this) {
    // No root to go to (or the root itself): the visual goes to the tree's
    // default parent.
    MoveNodeUnder(this, nullptr);
    LinkParent(nullptr);
    return;
  }
  if (parent == root) return;
  if (ActorServices::InGame() && vars) {
    double x = 0, y = 0;
    ScreenPositionUnder(this, root, &x, &y);
    MoveNodeUnder(this, root);
    SetPosition(x, y, false);
    savedX = vars->x;
    savedY = vars->y;
  } else {
    MoveNodeUnder(this, root);
  }
  LinkParent(root);
}

void Actor::ReparentToView() { SetParent(ActorServices::ViewActor()); }

void Actor::RequestDestroy(Actor* from, Actor* to, int value1, int value2) {
  if (value1 == kMessageDestroyActor && value2 == kMessageDestroyActor && to) {
    to->destroyRequested = 1;
    CreateEventWalk::ActorChanged(to);
  }
  if (ActorHost* controller = TheActorHost()) controller->PostMessage(from, to, value1, value2);
}

void Actor::PostMessageToName(const tvkString& name, int value1, int value2) {
  if (ActorHost* controller = TheActorHost())
    controller->PostMessageToName(nullptr, name, value1, value2);
}

void Actor::PushModal() {
  if (ActorHost* controller = TheActorHost()) controller->PushModalActor(this);
}

Actor* Actor::GetCreator() {
  if (creatorCloneName.length == 0) return nullptr;
  ActorHost* controller = TheActorHost();
  Actor* creator = controller ? controller->FindActor(creatorCloneName, kLookAtRunning) : nullptr;
  if (creator && creator->IsRunning())
    return creator;
  creatorCloneName.Clear();
  return nullptr;
}

void Actor::SetCreator(Actor* creator) {
  if (creator) creatorCloneName = creator->GetCloneName();
}
