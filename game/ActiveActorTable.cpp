/*
 * Keeps the active-actors lists by name; each actor records the node before it, so Remove unlinks
 * it without a walk unless the list changed, when it removes by value and relearns every
 * predecessor.
 */
#include "game/ActiveActorTable.h"

#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"

void ActiveActorTable::Add(Actor* actor) {
  if (!actor || actor->inActiveList) return;
  GlSList<Actor*>* list = ActiveActorsByName().FindOrAdd(actor->GetName());
  if (!list) return;
  // Tail is read before PushBack, so it is the node the actor's own node will follow.
  actor->activeListPredecessor = list->Tail();
  list->PushBack(actor);
  ActiveActorsByName().NoteListChange();
  actor->inActiveList = 1;
}

void ActiveActorTable::RelearnPredecessors(GlSList<Actor*>* list) {
  GlSListNode<Actor*>* previous = nullptr;
  for (GlSListNode<Actor*>* node = list->Head(); node; node = node->next) {
    node->item->activeListPredecessor = previous;
    previous = node;
  }
}

void ActiveActorTable::Remove(Actor* actor) {
  if (!actor || !actor->inActiveList) return;
  // Cleared first, so an actor whose list is gone still counts as out.
  actor->inActiveList = 0;
  GlSListNode<Actor*>* previous = actor->activeListPredecessor;
  actor->activeListPredecessor = nullptr;
  ActorNameRegistry& table = ActiveActorsByName();
  GlSList<Actor*>* list = table.Find(actor->GetName());
  if (!list) return;
  table.NoteListChange();
  // A null predecessor means the actor should be the head.
  GlSListNode<Actor*>* node = previous ? previous->next : list->Head();
  if (node && node->item == actor) {
    GlSListNode<Actor*>* successor = node->next;
    list->RemoveAfter(previous);
    if (successor) successor->item->activeListPredecessor = previous;
  } else {
    while (list->Remove(actor)) {
    }
    RelearnPredecessors(list);
  }
  if (list->Empty()) table.Remove(actor->GetName());
}
