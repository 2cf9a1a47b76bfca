// GameControl: the actor message queue and the active-actors table its
// markers keep.
#include "game/ActiveActorTable.h"
#include "actors/Actor.h"
#include "game/GameControl.h"

// Posts one message for each actor listed under the name, all from the same sender; a null sender
// posts nothing.
void GameControl::PostMessageToName(Actor* sender, const tvkString& name, int value1, int value2) {
  if (!sender) return;
  GlSList<Actor*>* list = ActorsByName().Find(name);
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next()) PostMessage(sender, it.Current(), value1, value2);
}

// Sender and target are the same actor and both values carry the kind; the equal values are what
// mark it for DeliverActorMessages.
void GameControl::PostRemoveCollisionActor(Actor* actor) {
  PostMessage(actor, actor, kMessageRemoveCollisionActor, kMessageRemoveCollisionActor);
}

void GameControl::PostAddActiveActor(Actor* actor) {
  PostMessage(actor, actor, kMessageAddActiveActor, kMessageAddActiveActor);
}

void GameControl::PostRemoveActiveActor(Actor* actor) {
  PostMessage(actor, actor, kMessageRemoveActiveActor, kMessageRemoveActiveActor);
}

void GameControl::DeliverActorMessages() {
  GlSList<ActorMessage*>& messageQueue = registry.messageQueue;
  // Handlers may queue more: they are delivered in this pass too.
  while (!messageQueue.Empty()) {
    ActorMessage* message = messageQueue.Front();
    messageQueue.PopFront();
    Actor* target = message->target;
    // Equal values naming one of the four kinds make a controller marker; for example
    // (kMessageAddActiveActor, kMessageAddActiveActor) adds the target to the active table, while
    // any other pair goes to OnActorMessage.
    bool marker = message->value1 == message->value2;
    bool live = IsValidActor(target);
    if (marker && message->value1 == kMessageDestroyActor) {
      // A destroy marker for a target already gone, or no longer asking to be destroyed, is
      // dropped.
      if (live && target->IsDestroyRequested()) delete target;
    } else if (marker && message->value1 == kMessageRemoveCollisionActor) {
      registry.RemoveCollisionActor(target);
    } else if (marker && message->value1 == kMessageAddActiveActor) {
      if (live) ActiveActorTable::Add(target);
    } else if (marker && message->value1 == kMessageRemoveActiveActor) {
      // A target deleted meanwhile left the table when it was deleted.
      if (live) ActiveActorTable::Remove(target);
    } else if (live) {
      // A sender deleted since posting reaches the handler as null.
      target->OnActorMessage(IsValidActor(message->sender) ? message->sender : nullptr, message->value1,
                             message->value2);
    }
    // The queue owns each message, which is freed after whichever branch handled it.
    delete message;
  }
}
