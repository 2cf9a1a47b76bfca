// GameControl: the members of the actors' host that are not registry or
// stream operations of their own.
#include "actors/Actor.h"
#include "actors/ActorGameHooks.h"
#include "actors/Axis.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/InterpreterHostHooks.h"
#include "game/KeyCodes.h"
#include "game/TimerList.h"

// Only a standalone game ends on a quit request (see HandleEvent).
bool GameControl::QuitEndsGame() { return IsStandalone() && PlayerQuitPending() != 0; }

Actor* GameControl::FindActor(const tvkString& name, ActorLookup how) {
  Actor* found = GetActor(name, how & kLookAtRunning, how & kIncludeRemoved, how & kLoadIfMissing);
  return IsReservedTarget(found) ? nullptr : found;
}

ActorTarget GameControl::ResolveTarget(const tvkString& name, ActorLookup how) {
  Actor* found = GetActor(name, how & kLookAtRunning, how & kIncludeRemoved, how & kLoadIfMissing);
  if (IsReservedTarget(found))
    return ActorTarget{static_cast<ReservedActorTarget>(reinterpret_cast<uintptr_t>(found)), nullptr};
  return ActorTarget{kFirstActorAddress, found};
}

Actor* GameControl::RootActor() const { return axis; }

bool GameControl::IsKeyHeld(int key) const {
  // Codes from data may lie outside the key table: no such key is ever held.
  if (key < 0 || key >= kKeyCodeCount) return false;
  return keysDown.Find(static_cast<SDLKey>(key)) != nullptr;
}

int GameControl::KeyFromHistory(int index) const {
  if (index < 0) return -1;
  GlSListIterator<unsigned short> it(keyHistory);
  int at = 0;
  for (it.Begin(); !it.Done(); it.Next(), ++at) {
    if (at == index) return it.Current();
  }
  return -1;
}

void GameControl::InstallActorGameHooks() {
  ActorGameHooks hooks{};
  hooks.gameTicks = &tvkGetTicks;
  hooks.addTimer = &tvkAddTimer;
  hooks.removeTimer = &tvkRemoveTimer;
  hooks.keyName = &tvkGetKeyName;
  SetActorGameHooks(hooks);
}
