// ActorServices: what the actor code asks most of the controller, the sprite
// engine and the script bridge, in one place, each answering sensibly when
// the other side does not exist (no controller, no engine): tests and the
// start of the player build actors before everything stands. The controller
// part is shorthand over the installed ActorHost (ActorHost.h), which the
// actor code also calls directly for everything else it asks of the game.
//
// The script-variable bindings go through ActorBindingHooks, which the
// script bridge fills; without it they do nothing.
#ifndef TVK_ACTORS_ACTORSERVICES_H
#define TVK_ACTORS_ACTORSERVICES_H

#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class Actor;
class KrNodeTree;
class KrResource;
class KrResourceVault;
class KrStage;
class Sequence;

class ActorServices {
 public:
  // {=== Controller
  static bool InGame();
  static bool Standalone();
  // The root actor (the Axis), or null.
  static Actor* RootActor();
  static Actor* ViewActor();
  static int GameWidth();
  static int GameHeight();
  static int ViewMargin();
  // Whether the actors-by-name table has a non-empty list for the name.
  static bool NameHasActors(const tvkString& name);
  // Every live actor whose parent is parent.
  static void CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out);
  // The controller's indexes follow a clone name change.
  static void CloneNameChanged(Actor* actor, const tvkString& oldCloneName);
  // }===

  // {=== Sprite engine
  static KrStage* Stage();
  static KrNodeTree* Tree();
  static KrResourceVault* Vault();
  static int ScreenWidth();
  static int ScreenHeight();
  // A node id no other actor visual has had.
  static int NextNodeId();
  // Actors count their uses of a resource; at the last release a resource
  // the vault holds is dropped from it (and deleted), one it does not hold
  // is deleted.
  static void AcquireResource(KrResource* resource);
  static void ReleaseResource(KrResource* resource);
  static int ResourceUses(KrResource* resource);
  // }===

  // {=== Script bridge (ActorBindingHooks; nothing without the bridge)
  static void BindNamedActorVariable(Actor* actor);
  static void UnbindActorVariable(Actor* actor);
  static void RemoveNamedActorVariable(const tvkString& name);
  // }===

  // Deletes the sequences of a name's animation table.
  static void DeleteSequences(GlMap<tvkString, Sequence*, GlStringHash>* sequences);

  // A name as it fits the variable block: longer names are cut to the
  // field with a logged warning.
  static tvkString BoundedName(const tvkString& name);
};

#endif
