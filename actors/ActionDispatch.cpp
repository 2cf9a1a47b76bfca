// Event handling: the wrappers that draw a stamp, the handlers that walk the
// filed records and fall back to the parent Action.
//
// Two fallback rules. A plain list (Draw Actor, Mouse Enter, ..., Timer and
// the mouse-button entries) is handed to the parent only when this Action
// has no record in it. A handler over several table entries treats each
// entry as a category with one bit: the bit is cleared as soon as one record
// of the category runs, and the parent is asked only for the bits still
// set. Every walk up the parent chain is bounded by the number of Actions,
// and is a loop: a chain may be tens of thousands of Actions long. A walk
// steps straight to the next Action up that holds records of its kind
// (NextUp): the ones in between would run nothing and clear no bit.
#include "actors/Action.h"

#include <cstdio>
#include <cstring>

#include "actors/ActionActorLink.h"
#include "actors/ActionGameLink.h"

namespace {

uint32_t stampCounter = 0;
bool inCreateEvent = false;

uint32_t TakeStamp() { return stampCounter++; }

// Category bits.
constexpr unsigned kActivationSender = 0x1;
constexpr unsigned kActivationAny = 0x2;
constexpr unsigned kActivationAll = 0x4;
constexpr unsigned kAnimationNamed = 0x8;
constexpr unsigned kAnimationAny = 0x10;
constexpr unsigned kKeyEntry = 0x40;
constexpr unsigned kKeyAny = 0x80;
constexpr unsigned kPathNamed = 0x100;
constexpr unsigned kPathAny = 0x200;
constexpr unsigned kKeyOneOf = 0x400;
constexpr unsigned kKeyAll = 0x800;
constexpr unsigned kKeyInOrder = 0x1000;
constexpr unsigned kAllCategories = 0xFFFFFFFFu;

// The keys of a key-list record, up to its first 0.
int KeyListLength(const stAction* record) {
  int n = 0;
  while (n < stEvent::kKeyListSize && record->event.keys[n] != 0) ++n;
  return n;
}

bool AnyKeyHeld(const stAction* record) {
  int n = KeyListLength(record);
  for (int i = 0; i < n; ++i) {
    if (ActionKeyHeld(record->event.keys[i])) return true;
  }
  return false;
}

bool AllKeysHeld(const stAction* record) {
  int n = KeyListLength(record);
  for (int i = 0; i < n; ++i) {
    if (!ActionKeyHeld(record->event.keys[i])) return false;
  }
  return true;
}

// The list's last key against the most recent key pressed, the one before
// against the next older, until the list or the history runs out.
bool KeysPressedInOrder(const stAction* record) {
  int n = KeyListLength(record);
  for (int i = n - 1, back = 0; i >= 0; --i, ++back) {
    int pressed = ActionKeyFromHistory(back);
    if (pressed < 0) break;
    if (pressed != record->event.keys[i]) return false;
  }
  return true;
}

// Runs every record of a list that passes; true when one ran.
template <typename Passes>
bool RunEntry(Action::RecordList* list, Actor* actor, uint32_t stamp, Passes passes) {
  if (!list) return false;
  bool ran = false;
  GlSListIterator<stAction*> it(list);
  for (it.Begin(); !it.Done(); it.Next()) {
    stAction* record = it.Current();
    if (!passes(record)) continue;
    record->stamp = stamp;
    Action::Execute(record, actor, nullptr, false, false);
    ran = true;
  }
  return ran;
}

bool Always(const stAction*) { return true; }

}  // namespace

bool Action::InCreateEvent() { return inCreateEvent; }
uint32_t Action::PeekNextStamp() { return stampCounter; }
uint32_t Action::TakeEventStamp() { return TakeStamp(); }

// ---- Plain lists -------------------------------------------------------------

void Action::RunList(RecordList* list, Actor* actor, uint32_t stamp, bool* dragged,
                     RecordList* (Action::*listOf)(int key), ChainKind kind, int key, int level) {
  for (Action* at = this;; ++level) {
    if (list && !list->Empty()) {
      GlSListIterator<stAction*> it(list);
      for (it.Begin(); !it.Done(); it.Next()) {
        stAction* record = it.Current();
        record->stamp = stamp;
        Execute(record, actor, nullptr, false, false);
        if (dragged && record->event.drag) *dragged = true;
      }
      return;
    }
    Action* parent = at->NextUp(kind);
    if (!parent || level >= ChainLimit()) return;
    at = parent;
    list = (at->*listOf)(key);
  }
}

void Action::HandleDrawActor(Actor* actor) {
  RunList(&drawActorList, actor, TakeStamp(), nullptr, &Action::DrawActorList, kChainDrawActor, 0, 0);
}

void Action::HandleMouseEnter(Actor* actor) {
  uint32_t stamp = TakeStamp();
  if (!(ActorEventMask(actor) & EVENTMOUSEENTER)) return;
  RunList(&mouseEnterList, actor, stamp, nullptr, &Action::MouseEnterList, kChainMouseEnter, 0, 0);
}

void Action::HandleMouseLeave(Actor* actor) {
  uint32_t stamp = TakeStamp();
  if (!(ActorEventMask(actor) & EVENTMOUSELEAVE)) return;
  RunList(&mouseLeaveList, actor, stamp, nullptr, &Action::MouseLeaveList, kChainMouseLeave, 0, 0);
}

// A Create Actor record may create an actor whose own Create Actor event
// runs inside this one: the flag is restored, not cleared, at the end.
void Action::HandleCreateActor(Actor* actor) {
  if (ActorCreateEventFired(actor)) return;
  bool outer = inCreateEvent;
  inCreateEvent = true;
  ActorSetCreateEventFired(actor);
  if (ActorEventMask(actor) & EVENTCREATE) {
    RunList(&createActorList, actor, TakeStamp(), nullptr, &Action::CreateActorList, kChainCreateActor, 0, 0);
  }
  inCreateEvent = outer;
}

void Action::HandleDestroyActor(Actor* actor) {
  if (ActorsBeingClearedForEdit()) return;
  uint32_t stamp = TakeStamp();
  if (!(ActorEventMask(actor) & EVENTDESTROYACTOR)) return;
  RunList(&destroyActorList, actor, stamp, nullptr, &Action::DestroyActorList, kChainDestroyActor, 0, 0);
}

void Action::HandleOutOfVision(Actor* actor) {
  uint32_t stamp = TakeStamp();
  if (!(ActorEventMask(actor) & EVENTOUTOFVISION)) return;
  RunList(&outOfVisionList, actor, stamp, nullptr, &Action::OutOfVisionList, kChainOutOfVision, 0, 0);
}

void Action::HandleMoveFinish(Actor* actor) {
  RunList(&moveFinishList, actor, TakeStamp(), nullptr, &Action::MoveFinishList, kChainMoveFinish, 0, 0);
}

bool Action::HandleMouseButtonDown(Actor* actor, int, int, int button) {
  bool dragged = false;
  RunList(MouseButtonDownList(button), actor, TakeStamp(), &dragged, &Action::MouseButtonDownList,
          kChainMouseButtonDown, button, 0);
  return dragged;
}

void Action::HandleMouseButtonUp(Actor* actor, int, int, int button) {
  RunList(MouseButtonUpList(button), actor, TakeStamp(), nullptr, &Action::MouseButtonUpList,
          kChainMouseButtonUp, button, 0);
}

uint32_t Action::HandleTimer(Actor* actor, tvkTimerID id) {
  uint32_t stamp = TakeStamp();
  stTimerEvent* timer = timersById.Find(id);
  if (!timer) return 0;
  uint32_t keepRunning = timer->keepRunning;
  char timerName[sizeof timer->name + 1] = {};
  memcpy(timerName, timer->name, sizeof timer->name);
  Timer(actor, timerName, stamp, 0);
  return keepRunning;
}

void Action::Timer(Actor* actor, const char* timerName, uint32_t stamp, int level) {
  for (Action* at = this;; ++level) {
    RecordList* list = at->timerTable.Find(timerName);
    if (list && !list->Empty()) {
      RunEntry(list, actor, stamp, Always);
      return;
    }
    Action* parent = at->NextUp(kChainTimer);
    if (!parent || level >= ChainLimit()) return;
    at = parent;
  }
}

Action* Action::NextLevel(ChainKind kind, unsigned bits, int level) const {
  if (!bits) return nullptr;
  Action* parent = NextUp(kind);
  return parent && level < ChainLimit() ? parent : nullptr;
}

void Action::HandleActorMessage(Actor*, Actor*, int, int) {}
void Action::HandleMouseMove(Actor*, int, int) {}

// ---- Categories ------------------------------------------------------------

void Action::HandleKeyDown(Actor* actor, int key, int repeatIndex) {
  KeyDown(actor, key, repeatIndex, TakeStamp(), kAllCategories, 0);
}

void Action::KeyDown(Actor* actor, int key, int repeatIndex, uint32_t stamp, unsigned bits,
                     int level) {
  Action* at = this;
  while (at) at = at->KeyDownLevel(actor, key, repeatIndex, stamp, &bits, level++);
}

Action* Action::KeyDownLevel(Actor* actor, int key, int repeatIndex, uint32_t stamp, unsigned* categories,
                             int level) {
  unsigned& bits = *categories;
  auto passes = [repeatIndex](const stAction* r) { return repeatIndex == 0 || r->event.noRepeat == 0; };
  if ((bits & kKeyEntry) && RunEntry(keyDownTable.Find(key), actor, stamp, passes)) {
    bits &= ~(kKeyEntry | kKeyOneOf);
  }
  if ((bits & kKeyAny) && RunEntry(keyDownTable.Find(kKeyListAny), actor, stamp, passes)) {
    bits &= ~kKeyAny;
  }
  // Combinations are tested at the press and its first repeat only.
  if (repeatIndex == 0 || repeatIndex == 1) {
    if ((bits & kKeyOneOf) &&
        RunEntry(keyDownTable.Find(kKeyListOneOf), actor, stamp,
                 [&passes](const stAction* r) { return passes(r) && AnyKeyHeld(r); })) {
      bits &= ~(kKeyEntry | kKeyOneOf);
    }
    if ((bits & kKeyAll) &&
        RunEntry(keyDownTable.Find(kKeyListAll), actor, stamp,
                 [&passes](const stAction* r) { return passes(r) && AllKeysHeld(r); })) {
      bits &= ~kKeyAll;
    }
    if ((bits & kKeyInOrder) &&
        RunEntry(keyDownTable.Find(kKeyListInOrder), actor, stamp,
                 [&passes](const stAction* r) { return passes(r) && KeysPressedInOrder(r); })) {
      bits &= ~kKeyInOrder;
    }
  }
  return NextLevel(kChainKeyDown, bits, level);
}

void Action::HandleKeyUp(Actor* actor, int key) {
  KeyUp(actor, key, TakeStamp(), kAllCategories, 0);
}

void Action::KeyUp(Actor* actor, int key, uint32_t stamp, unsigned bits, int level) {
  Action* at = this;
  while (at) at = at->KeyUpLevel(actor, key, stamp, &bits, level++);
}

Action* Action::KeyUpLevel(Actor* actor, int key, uint32_t stamp, unsigned* categories, int level) {
  unsigned& bits = *categories;
  if ((bits & kKeyEntry) && RunEntry(keyUpTable.Find(key), actor, stamp, Always)) bits &= ~kKeyEntry;
  if ((bits & kKeyAny) && RunEntry(keyUpTable.Find(kKeyListAny), actor, stamp, Always)) {
    bits &= ~kKeyAny;
  }
  return NextLevel(kChainKeyUp, bits, level);
}

void Action::HandleAnimationFinish(Actor* actor) {
  uint32_t stamp = TakeStamp();
  tvkString animation(ActorCurrentAnimation(actor));
  AnimationFinish(actor, animation, stamp, kAllCategories, 0);
}

void Action::AnimationFinish(Actor* actor, const tvkString& animation, uint32_t stamp,
                             unsigned bits, int level) {
  Action* at = this;
  while (at) at = at->AnimationFinishLevel(actor, animation, stamp, &bits, level++);
}

Action* Action::AnimationFinishLevel(Actor* actor, const tvkString& animation, uint32_t stamp,
                                     unsigned* categories, int level) {
  unsigned& bits = *categories;
  if ((bits & kAnimationNamed) &&
      RunEntry(animationFinishTable.Find(animation), actor, stamp, Always)) {
    bits &= ~kAnimationNamed;
  }
  if ((bits & kAnimationAny) &&
      RunEntry(animationFinishTable.Find(kAnyAnimationKey), actor, stamp, Always)) {
    bits &= ~kAnimationAny;
  }
  return NextLevel(kChainAnimationFinish, bits, level);
}

void Action::HandlePathFinish(Actor* actor) {
  uint32_t stamp = TakeStamp();
  const char* pathName = ActorPathName(actor);
  if (!pathName) return;
  PathFinish(actor, tvkString(pathName), stamp, kAllCategories, 0);
}

void Action::PathFinish(Actor* actor, const tvkString& path, uint32_t stamp, unsigned bits,
                        int level) {
  Action* at = this;
  while (at) at = at->PathFinishLevel(actor, path, stamp, &bits, level++);
}

Action* Action::PathFinishLevel(Actor* actor, const tvkString& path, uint32_t stamp, unsigned* categories,
                                int level) {
  unsigned& bits = *categories;
  if ((bits & kPathNamed) && RunEntry(pathFinishTable.Find(path), actor, stamp, Always)) {
    bits &= ~kPathNamed;
  }
  if ((bits & kPathAny) && RunEntry(pathFinishTable.Find(kAnyPathKey), actor, stamp, Always)) {
    bits &= ~kPathAny;
  }
  return NextLevel(kChainPathFinish, bits, level);
}

void Action::HandleActivationEvent(Actor* actor, Actor* sender) {
  uint32_t stamp = TakeStamp();
  tvkString senderName(ActorCloneName(sender));
  bool allCounted = false;
  ActivationEvent(actor, sender, senderName, stamp, kAllCategories, &allCounted, 0);
}

// The sender is counted once per event, at the first level that asks for
// "All Actors" (a parent asked for the same bit must not count it again).
void Action::ActivationEvent(Actor* actor, Actor* sender, const tvkString& senderName,
                             uint32_t stamp, unsigned bits, bool* allCounted, int level) {
  Action* at = this;
  while (at) at = at->ActivationEventLevel(actor, sender, senderName, stamp, &bits, allCounted, level++);
}

Action* Action::ActivationEventLevel(Actor* actor, Actor* sender, const tvkString& senderName, uint32_t stamp,
                                     unsigned* categories, bool* allCounted, int level) {
  unsigned& bits = *categories;
  if ((bits & kActivationSender) &&
      RunEntry(activationTable.Find(senderName), actor, stamp, Always)) {
    bits &= ~kActivationSender;
  }
  if ((bits & kActivationAny) &&
      RunEntry(activationTable.Find(kAnyActorKey), actor, stamp, Always)) {
    bits &= ~kActivationAny;
  }
  if (bits & kActivationAll) {
    if (!*allCounted) {
      *allCounted = true;
      tvkString copy(senderName);
      if (!ActorCountActivationSender(actor, copy.GetCharBuf())) bits &= ~kActivationAll;
    }
    if ((bits & kActivationAll) &&
        RunEntry(activationTable.Find(kAllActorsKey), actor, stamp, Always)) {
      bits &= ~kActivationAll;
    }
  }
  return NextLevel(kChainActivationEvent, bits, level);
}
