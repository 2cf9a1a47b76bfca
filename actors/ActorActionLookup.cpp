// Actor: finding the Action of an actor's name on first use.
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "foundation/GlMap.h"

namespace {

typedef GlMap<tvkString, int, GlStringHash> ActionlessCounts;

// Never destroyed: actors may outlive static destruction order.
ActionlessCounts& Actionless() {
  static ActionlessCounts* counts = new ActionlessCounts;
  return *counts;
}

// Set when a count could not be stored: from then on every look-up walks,
// as it would without the counts.
bool gCountsLost = false;

}  // namespace

void Actor::CountActorWithoutAction(const tvkString& name, int delta) {
  if (gCountsLost) return;
  int* count = Actionless().FindOrAdd(name);
  if (!count) {
    gCountsLost = true;
    return;
  }
  *count += delta;
  if (*count == 0) Actionless().Remove(name);
}

bool Actor::NameMayHaveActorsWithoutAction(const tvkString& name) {
  return gCountsLost || Actionless().Find(name) != nullptr;
}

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
  // Every live actor of the name has an Action already: the walk over the
  // name's actors would change nothing (and made creating n actors of one
  // name take n * n steps).
  if (!NameMayHaveActorsWithoutAction(actorName)) return found;
  GlSList<Actor*>* sameName = ActorsByName().Find(actorName);
  if (!sameName) return found;
  GlSListIterator<Actor*> it(sameName);
  for (it.Begin(); !it.Done(); it.Next()) {
    if (it.Current() && !it.Current()->action) it.Current()->SetAction(found);
  }
  return found;
}
