// ActiveActorTable: keeps the lists of the active-actors table (by name, in
// the order actors became active) that the add and remove markers change.
// Every actor remembers whether it is in its name's list and the node before
// it there, so joining and leaving take constant time however many actors of
// the name are active (a walk per removal made deleting many actors
// quadratic).
#ifndef TVK_GAME_ACTIVEACTORTABLE_H
#define TVK_GAME_ACTIVEACTORTABLE_H

#include "foundation/GlSList.h"

class Actor;

class ActiveActorTable {
 public:
  // Appends the actor to its name's list unless it is there already.
  static void Add(Actor* actor);
  // Takes the actor out of its name's list (nothing when it is not there);
  // a list left empty leaves the table.
  static void Remove(Actor* actor);

 private:
  // Every item's predecessor taken again from the list itself, after the
  // list was found to differ from what an actor remembered.
  static void RelearnPredecessors(GlSList<Actor*>* list);
};

#endif
