// GameControl: the actor registry. Every actor is in the by-name registry
// and the live set from construction to destruction; running actors are in
// the running index, loaded actors that are not running in the inactive
// index, each under its clone name and its name.
//
// After every operation each entry of the two indexes names a live actor of
// that name (or clone name) in the index's state, or is one of the reserved
// names; no table names a deleted actor. Each operation costs O(log n) in
// the actors of one name (ActorNameStates), so deleting many actors in one
// frame stays linear.
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Collisions.h"
#include "actors/CreateEventWalk.h"
#include "game/ActiveActorTable.h"
#include "game/ActorNameStates.h"
#include "game/GameControl.h"
#include "sprite/KrImage.h"
#include "sprite/KrSprite.h"

namespace {

// The names the controller reserves in both indexes ("Event Actor", ...,
// "Axis"): an actor never replaces or removes them.
bool IsReservedName(const tvkString& key) {
  return key == "Event Actor" || key == "Parent Actor" || key == "Creator Actor" ||
         key == "Collide Actor" || key == "Axis";
}

void IndexUnder(ActorIndex& index, const tvkString& key, Actor* actor) {
  if (!IsReservedName(key)) index.Add(key, actor);
}

void EraseIfNames(ActorIndex& index, const tvkString& key, Actor* actor) {
  Actor** entry = index.Find(key);
  if (entry && *entry == actor && !IsReservedName(key)) index.Remove(key);
}

// The name entry points at the first actor of the name in the wanted state,
// or goes when there is none.
void RepointNameEntry(ActorIndex& index, const tvkString& name, bool wantRunning) {
  if (IsReservedName(name)) return;
  Actor* first = ActorNameStates::Instance().FirstInState(name, wantRunning);
  if (first)
    index.Add(name, first);
  else
    index.Remove(name);
}

// Loaded actors under a parent that goes follow the view from then on,
// where they stood on screen (a score under a player ship stays on the
// screen); the parent's own destructor sends its other children to the
// root.
void MoveLoadedChildrenUnderView(Actor* parent, const Actor* view) {
  GlGrowArray<Actor*> children;
  parent->CollectChildren(&children);
  for (int i = 0; i < children.Count(); ++i) {
    Actor* child = children[i];
    // The view cannot go under itself: it goes to the root with the rest.
    if (child->IsLoaded() && child != view) child->ReparentToView();
  }
}

}  // namespace

void GameControl::AddActor(Actor* actor) {
  if (!actor || IsValidActor(actor)) return;
  GlSList<Actor*>* list = ActorsByName().FindOrAdd(actor->GetName());
  ActorNameStates::Instance().Append(list, actor);
  registry.AddLiveActor(actor);
  IndexInactiveActor(actor);
  // A new actor may take the place of a deleted one a region still holds.
  CreateEventWalk::ActorChanged(actor);
}

void GameControl::IndexInactiveActor(Actor* actor) {
  if (!IsValidActor(actor) || actor->IsRunning()) return;
  IndexUnder(registry.inactiveActors, actor->GetCloneName(), actor);
  IndexUnder(registry.inactiveActors, actor->GetName(), actor);
}

void GameControl::IndexRunningActor(Actor* actor) {
  if (!IsValidActor(actor) || !actor->IsRunning()) return;
  ActorNameStates::Instance().Refile(actor);
  IndexUnder(registry.runningActors, actor->GetCloneName(), actor);
  IndexUnder(registry.runningActors, actor->GetName(), actor);
  EraseIfNames(registry.inactiveActors, actor->GetCloneName(), actor);
  Actor** nameEntry = registry.inactiveActors.Find(actor->GetName());
  if (nameEntry && *nameEntry == actor)
    RepointNameEntry(registry.inactiveActors, actor->GetName(), false);
}

void GameControl::RemoveActor(Actor* actor, bool detachChildren) {
  if (!IsValidActor(actor)) return;
  ++actorRemovals;
  ActiveActorTable::Remove(actor);
  ForgetCollisionPairsOf(actor);
  // The controller's own deletions (leaving play, clearing the game) end
  // the play: the view goes too, or has gone, so a move under it would only
  // be undone, at a cost growing with the depth of the tree, and refused
  // with a warning where the view hangs below the child. The destructor
  // sends the children to the root instead.
  if (detachChildren && !clearing) MoveLoadedChildrenUnderView(actor, viewActor);

  GlGrowArray<Actor*>& modalStack = registry.modalStack;
  if (modalActor || modalStack.Count()) {
    for (int i = modalStack.Count() - 1; i >= 0; --i)
      if (modalStack[i] == actor) modalStack.RemoveAt(i);
    modalActor = modalStack.Count() ? modalStack[modalStack.Count() - 1] : nullptr;
  }
  if (draggedActor == actor) draggedActor = nullptr;
  if (buttonDownActor == actor) buttonDownActor = nullptr;
  if (hoveredActor == actor) hoveredActor = nullptr;
  if (viewActor == actor) viewActor = nullptr;

  const tvkString& name = actor->GetName();
  if (GlSList<Actor*>* list = ActorsByName().Find(name)) {
    ActorNameStates::Instance().Remove(list, actor);
    if (list->Empty() && !KeepEmptyNameList()) ActorsByName().Remove(name);
  }
  registry.pendingDeletions.Remove(actor);
  registry.RemoveLiveActor(actor);
  CreateEventWalk::ActorChanged(actor);
  // The collision set must not outlive its members: the removal marker the
  // actor would post arrives only next frame.
  registry.RemoveCollisionActor(actor);

  EraseIfNames(registry.runningActors, actor->GetCloneName(), actor);
  RepointNameEntry(registry.runningActors, name, true);
  EraseIfNames(registry.inactiveActors, actor->GetCloneName(), actor);
  RepointNameEntry(registry.inactiveActors, name, false);
}

void GameControl::RekeyActorCloneName(Actor* actor, const tvkString& oldCloneName) {
  if (!IsValidActor(actor)) return;
  // Filed by its index even when the name stays (two indexes whose clone
  // names are cut to the same text).
  ActorNameStates::Instance().Refile(actor);
  if (oldCloneName == actor->GetCloneName()) return;
  ActorIndex& runningActors = registry.runningActors;
  ActorIndex& inactiveActors = registry.inactiveActors;
  Actor** running = runningActors.Find(oldCloneName);
  if (running && *running == actor) {
    EraseIfNames(runningActors, oldCloneName, actor);
    IndexUnder(runningActors, actor->GetCloneName(), actor);
  }
  Actor** inactive = inactiveActors.Find(oldCloneName);
  if (inactive && *inactive == actor) {
    EraseIfNames(inactiveActors, oldCloneName, actor);
    IndexUnder(inactiveActors, actor->GetCloneName(), actor);
  }
}

Actor* GameControl::GetActor(const tvkString& name, bool lookAtRunning, bool allowRemoved,
                             bool allowLoading) {
  Actor* found = nullptr;
  bool runningAsked = lookAtRunning || IsStandalone() || RegionLoadingFlag;
  Actor** entry = runningAsked ? registry.runningActors.Find(name) : nullptr;
  if (entry) {
    found = *entry;
  } else if ((entry = registry.inactiveActors.Find(name)) != nullptr) {
    Actor* template_ = *entry;
    if (!runningAsked || IsReservedTarget(template_)) {
      found = template_;
    } else if (template_->createAtStart) {
      if (GetActorStateOffset(name, allowRemoved))
        found = template_->CreateClone(name.ContainsDot());
    } else {
      template_->GetImage()->SetVisible(0, -1);
      found = template_;
    }
  }
  if (!found && allowLoading && (IsStandalone() || !InGameMode())) {
    tvkString recordName = name;
    if (!recordName.ContainsDot()) recordName.Append(".0");
    found = Actor::LoadActorByName(const_cast<tvkString&>(recordName).GetCharBuf(), allowRemoved);
  }
  if (!IsReservedTarget(found)) found->AddToCurrentRegion();
  return found;
}

Actor* GameControl::FindActorByCloneIndex(const tvkString& name, int cloneIndex) const {
  auto isLive = [](const Actor* actor, const void* controller) {
    return static_cast<const GameControl*>(controller)->IsValidActor(const_cast<Actor*>(actor));
  };
  return ActorNameStates::Instance().FirstWithCloneIndex(name, cloneIndex, isLive, this);
}

Actor* GameControl::FindViewActor() const {
  GlSList<Actor*>* list = ActorsByName().Find(Actor::ViewName());
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Current()->IsRunning() && it.Current()->IsView()) return it.Current();
  return nullptr;
}

// Edge snapping of dragged images is an editing option, always off in the
// player.
bool GameControl::SnapToActorEdges(KrImNode*, KrImNode*, int*, int*) { return false; }

void GameControl::CreateAxis() {
  KrSprite::SetTileLayerQuery(SpriteActorHasTiles);
  if (!axis) axis = new Axis;
}

bool SpriteActorHasTiles(KrSprite* sprite) {
  GameControl* controller = TheGameControl();
  if (!sprite || !controller) return false;
  Actor* owner = static_cast<Actor*>(sprite->UserData());
  return controller->IsValidActor(owner) && owner->tile != nullptr;
}

void GameControl::SetEditTile(Tile* tile) { editTile = tile; }
