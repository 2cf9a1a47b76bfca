// GameControl: the actor message queue.
//
// Least versions until the frame step exists: messages are queued and
// DeliverActorMessages hands them out as described for the markers; the
// active lists are not kept yet, so their markers change nothing.
#include "actors/Actor.h"
#include "game/GameControl.h"

void GameControl::PostMessage(Actor* sender, Actor* target, int value1, int value2) {
  tvkString name = IsValidActor(target) ? target->GetName() : tvkString();
  messageQueue.PushBack(new ActorMessage(sender, target, value1, value2, name));
}

void GameControl::PostMessageToName(Actor* sender, const tvkString& name, int value1, int value2) {
  GlSList<Actor*>* list = ActorsByName().Find(name);
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next())
    PostMessage(sender, it.Current(), value1, value2);
}

void GameControl::DeliverActorMessages() {
  GlSList<ActorMessage*> due = messageQueue;
  messageQueue.Clear();
  GlSListIterator<ActorMessage*> it(due);
  for (it.Begin(); !it.Done(); it.Next()) {
    ActorMessage* message = it.Current();
    Actor* target = message->target;
    bool marker = message->value1 == message->value2;
    if (!IsValidActor(target)) {
      // The target is gone: nothing to deliver.
    } else if (marker && message->value1 == kMessageDestroyActor) {
      if (target->IsDestroyRequested()) delete target;
    } else if (marker && message->value1 == kMessageRemoveCollisionActor) {
      collisionActors.Remove(target);
    } else if (marker && (message->value1 == kMessageAddActiveActor ||
                          message->value1 == kMessageRemoveActiveActor)) {
      // The active lists come with the frame step.
    } else {
      target->OnActorMessage(IsValidActor(message->sender) ? message->sender : nullptr,
                             message->value1, message->value2);
    }
    delete message;
  }
}
