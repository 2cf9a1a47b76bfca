// Actor: finding the Action of an actor's name on first use.
#include "actors/Action.h"
#include "actors/Actor.h"
#include "game/GameControl.h"

Action* Actor::GetAction(bool createWhenMissing) {
  if (action) return action;
  Action* found = nullptr;
  Action** mapped = Action::GetActionMap().Find(actorName);
  if (mapped && *mapped) {
    found = *mapped;
  } else if (createWhenMissing) {
    found = new Action(actorName);
  } else {
    found = Action::LoadByName(actorName);
    if (!found) return nullptr;
  }
  SetAction(found);
  GlSList<Actor*>* sameName = ActorsByName().Find(actorName);
  if (!sameName) return found;
  GlSListIterator<Actor*> it(sameName);
  for (it.Begin(); !it.Done(); it.Next()) {
    if (it.Current() && !it.Current()->action) it.Current()->SetAction(found);
  }
  return found;
}
