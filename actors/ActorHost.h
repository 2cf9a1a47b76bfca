// ActorHost: what the actor code asks of the game that runs it — the actor
// registry and the controller's game-wide state — declared here so that the
// actor code needs nothing from the game's side. The game's controller
// implements it and installs itself when it is made (SetActorHost); it is
// uninstalled when that controller goes.
//
// Every member is called on the main thread only, while a host is
// installed (TheActorHost() is not null); callers treat "no host" as "no
// game": nothing registered, no game stream, no keys held. No member may be
// left out: the table is complete for any host. The game clock, the timer
// list and the key names are not here: they outlive a controller
// (ActorGameHooks.h).
#ifndef TVK_ACTORS_ACTORHOST_H
#define TVK_ACTORS_ACTORHOST_H

#include <cstdint>

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"

class Actor;
class KrFontResource;
class KrImNode;
class Path;
class Tile;
class UnorderedActorPairs;
struct stActorsInCollision2;
struct tvkRWops;

// The values of the reserved names in the actor indexes: action targets
// that stand for an actor of the event, not actor addresses. Any value below
// kFirstActorAddress is "no actor" to callers.
enum ReservedActorTarget : uintptr_t {
  kAxisTarget = 0,
  kEventActorTarget = 1,
  kParentActorTarget = 2,
  kCreatorActorTarget = 3,
  kCollideActorTarget = 4,
  kFirstActorAddress = 5,
};

// Whether an index value is "no actor": null or a reserved target.
inline bool IsReservedTarget(const Actor* value) {
  return reinterpret_cast<uintptr_t>(value) < kFirstActorAddress;
}

// How a look-up by name searches. Without kLookAtRunning only the loaded
// (not running) actors are searched, unless the game is standalone or a
// region is loading.
enum ActorLookup : unsigned {
  kLookAtLoaded = 0,
  // Running actors first, by name and clone name.
  kLookAtRunning = 1u << 0,
  // A record of an actor marked removed may still make the actor.
  kIncludeRemoved = 1u << 1,
  // An actor found nowhere may be loaded from its record (outside play, or
  // in a standalone game).
  kLoadIfMissing = 1u << 2,
};
constexpr ActorLookup operator|(ActorLookup a, ActorLookup b) {
  return static_cast<ActorLookup>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// What a timer the game defines by name sets for an actor's timer of that
// name: its minimum (random timers), repeat count and type.
struct ActorTimerSettings {
  int minimum;
  int32_t repeatCount;
  uint8_t type;
};

// A name resolved as an action target: one of the reserved targets (actor
// null), or kFirstActorAddress with the actor of the name (null when none).
struct ActorTarget {
  ReservedActorTarget reserved;
  Actor* actor;
};

class ActorHost {
 public:
  virtual ~ActorHost() = default;

  // ==== Game state ====

  // A game is being played.
  virtual bool InGameMode() const = 0;
  // The game runs standalone (reads its records on demand).
  virtual bool IsStandalone() const = 0;
  // The controller deletes the running actors (clearing, leaving play).
  virtual bool IsClearing() const = 0;
  // A quit request waits that will end the game when it is served: work
  // that only prepares play (loading actors) may stop.
  virtual bool QuitEndsGame() = 0;

  // ==== Registry: actors by address ====

  // Every actor registers when made and leaves when deleted; with
  // detachChildren the loaded actors under a leaving one go under the view,
  // keeping their place on screen.
  virtual void AddActor(Actor* actor) = 0;
  virtual void RemoveActor(Actor* actor, bool detachChildren = true) = 0;
  // Whether the actor exists now (any pointer may be asked).
  virtual bool IsValidActor(Actor* actor) const = 0;
  // Every live actor whose parent is parent, appended to out.
  virtual void CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out) = 0;

  // ==== Registry: actors by name ====

  // The actor of a name or clone name, searched as `how` says; only real
  // actors, never a reserved target; null when none. A loaded template of
  // a running name may be made into a running clone on the way.
  virtual Actor* FindActor(const tvkString& name, ActorLookup how) = 0;
  // The same search, telling the reserved target names apart.
  virtual ActorTarget ResolveTarget(const tvkString& name, ActorLookup how) = 0;
  // The running actor the name indexes (a real actor), or null.
  virtual Actor* RunningActorNamed(const tvkString& name) = 0;
  virtual void IndexRunningActor(Actor* actor) = 0;
  virtual void IndexInactiveActor(Actor* actor) = 0;
  virtual Actor* FindInactiveActor(const tvkString& name) const = 0;
  virtual void RemoveInactiveActorName(const tvkString& name) = 0;
  // Another actor of the name with that clone index, or null.
  virtual Actor* FindActorByCloneIndex(const tvkString& name, int cloneIndex) const = 0;
  // The indexes' clone-name entries of an actor follow a clone name change.
  virtual void RekeyActorCloneName(Actor* actor, const tvkString& oldCloneName) = 0;

  // ==== Special actors ====

  // The root actor (the Axis); null before it is made.
  virtual Actor* RootActor() const = 0;
  // The actor the screen follows; may be null or deleted (check with
  // IsValidActor).
  virtual Actor* ViewActor() const = 0;
  virtual void SetViewActor(Actor* actor) = 0;
  // The first running view actor named "view", or null.
  virtual Actor* FindViewActor() const = 0;
  // The actor being dragged, or null.
  virtual Actor* GetCapturedActor() const = 0;
  virtual void PushModalActor(Actor* actor) = 0;
  // The tile being edited, or null; set to null when its actor drops it.
  virtual Tile* EditTile() const = 0;
  virtual void SetEditTile(Tile* tile) = 0;

  // ==== Collisions ====

  virtual void AddCollisionActor(Actor* actor) = 0;
  // Pairs found colliding this frame, so that the other side skips its test.
  virtual void AddCollisionPair(const stActorsInCollision2& pair) = 0;
  virtual bool IsCollisionPair(const stActorsInCollision2& pair) const = 0;
  // Those pairs, for a test that visits only the actors it can meet; null
  // when the host keeps none to show.
  virtual const UnorderedActorPairs* FrameCollisionPairs() const { return nullptr; }
  // Moves (*x, *y) onto a nearby actor edge (editing aid); false when it
  // does not snap.
  virtual bool SnapToActorEdges(KrImNode* image, KrImNode* root, int* x, int* y) = 0;

  // ==== Messages (delivered at the start of the next frame) ====

  virtual void PostMessage(Actor* sender, Actor* target, int value1, int value2) = 0;
  virtual void PostMessageToName(Actor* sender, const tvkString& name, int value1, int value2) = 0;

  // ==== Game stream ====

  // The open game stream, or null.
  virtual tvkRWops* GameStream() const = 0;
  virtual uint32_t GameFileVersion() const = 0;
  // Stream offsets of records by name; 0 when there is none.
  virtual unsigned int GetActorStateOffset(const tvkString& name, bool includeRemoved) const = 0;
  virtual void MarkActorRemoved(const tvkString& cloneName) = 0;
  // Notes an actor record found outside the game data. True the first time
  // for its offset (the refusal is then said), false afterwards until the
  // stream's offsets are forgotten. A host that keeps no notes says it
  // every time.
  virtual bool NoteActorRecordOutside(uint32_t /*offset*/) { return true; }
  virtual unsigned int GetActionOffset(const tvkString& actorName) const = 0;
  // What the game's timer definition for an actor timer of the name sets;
  // false when the game defines no such timer (*settings untouched).
  virtual bool TimerSettingsFor(const tvkString& timerName, ActorTimerSettings* settings) const = 0;
  // The path of the name, loaded on first use; "random path" picks one and
  // replaces the name with the chosen path's. Null when there is none.
  virtual Path* GetPath(tvkString& name) = 0;
  // The font of the name from the game data, or null.
  virtual KrFontResource* GetFontResource(const tvkString& name) = 0;
  // Asks for the game at path to be loaded at the next event.
  virtual void RequestLoadGame(const char* path) = 0;

  // ==== Screen, timing and input ====

  virtual int GameWidth() const = 0;
  virtual int GameHeight() const = 0;
  virtual int ViewMargin() const = 0;
  // The game's frame rate (frames per second; may be 0).
  virtual int FrameRate() const = 0;
  virtual int MouseX() const = 0;
  virtual int MouseY() const = 0;
  // Whether the key code is held now; codes outside the key table are never
  // held.
  virtual bool IsKeyHeld(int key) const = 0;
  // The key pressed index presses ago (0 the most recent); -1 past the
  // history's end.
  virtual int KeyFromHistory(int index) const = 0;

  // ==== Audio ====

  // Plays a file as music or sound; see the controller for the values.
  virtual int PlayAudio(bool music, const char* fileName, int volume, int loops, int priority, int pan) = 0;
};

// The installed host, or null while no game controller exists.
ActorHost* TheActorHost();
// Installs the host (null uninstalls); the game's controller does it.
void SetActorHost(ActorHost* host);

#endif
