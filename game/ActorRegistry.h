// ActorRegistry: the controller's own actor tables: the live set, the
// collision set and pairs, pending deletions, the running and inactive
// indexes, the message queue and the modal stack, with the operations that
// need nothing else of the controller. The controller (GameControl::registry)
// owns it and answers the actors' host through it; operations that also need
// other controller state stay on the controller. The process-wide name
// tables are ActorNameTables.
//
// Threads: main thread only, like the controller.
#ifndef TVK_GAME_ACTORREGISTRY_H
#define TVK_GAME_ACTORREGISTRY_H

#include <cstdint>
#include <map>

#include "actors/UnorderedActorPairs.h"
#include "actors/stActorsInCollision.h"
#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "game/ActorMessage.h"

class Actor;

// Names of actor-side tables the controller keeps.
typedef GlMap<Actor*, char, GlPointerHash<Actor*> > ActorSet;
typedef GlMap<tvkString, Actor*, GlStringHash> ActorIndex;

class ActorRegistry {
 public:
  // The live and collision sets change only through the operations below,
  // which keep each set's made order beside it.
  ActorSet liveActors;                   // every existing actor
  ActorSet collisionActors;              // actors whose collisions are tested
  GlMap<Actor*, unsigned int, GlPointerHash<Actor*> > pendingDeletions;  // actor -> request time
  ActorIndex runningActors;              // running actors by name and clone name
  ActorIndex inactiveActors;             // loaded actors that are not running
  GlSList<ActorMessage*> messageQueue;   // first in, first out
  GlGrowArray<Actor*> modalStack;        // innermost last
  UnorderedActorPairs collisionPairs;    // pairs found in collision this frame

  // Whether the actor exists (null never does).
  bool IsValidActor(Actor* actor) const;
  void AddLiveActor(Actor* actor);
  void RemoveLiveActor(Actor* actor);
  // Every live actor whose parent is the given one, appended to out in the
  // order the actors were made.
  void CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out);
  // The running actor of the name or clone name; null for none and for the
  // reserved names.
  Actor* RunningActorNamed(const tvkString& name) const;
  Actor* FindInactiveActor(const tvkString& name) const;
  void RemoveInactiveActorName(const tvkString& name);
  // The five reserved names ("Event Actor", ..., "Axis") in both indexes.
  void AddReservedActorNames();

  // Pushes a live actor on the modal stack; false (nothing pushed) for one
  // that does not exist.
  bool PushModalActor(Actor* actor);

  void AddCollisionActor(Actor* actor);
  void RemoveCollisionActor(Actor* actor);
  void ClearCollisionActors();
  // The collision set, appended to out in the order the actors were made.
  void CollisionActorsInMadeOrder(GlGrowArray<Actor*>* out) const;
  void AddCollisionPair(const stActorsInCollision2& pair);
  bool IsCollisionPair(const stActorsInCollision2& pair) const;
  void ClearCollisionPairs();

  // Queues a message (null sender or target: nothing); a live target's name
  // goes with it.
  void PostMessage(Actor* sender, Actor* target, int value1, int value2);
  // Deletes the messages still queued and empties the queue.
  void DeleteQueuedMessages();

 private:
  typedef std::map<uint32_t, Actor*> MadeOrder;
  // The live and collision sets by instance number: the walks over them
  // take the actors in the order they were made, the same in every run
  // (the sets' own order follows the heap), without sorting for each walk.
  // Both sets hold live actors only, so a leaving actor's number can be
  // asked.
  MadeOrder liveInMadeOrder_;
  MadeOrder collisionInMadeOrder_;
};

#endif
