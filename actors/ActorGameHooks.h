// ActorGameHooks: the game clock, the timer list and the key names, as the
// actor code reaches them. They belong to the game, not to one controller:
// the game fills the table when its first controller is made and never
// empties it, so an actor that outlives its controller still takes its
// timers out of the list, and a later controller's clock is the one it reads.
//
// Every slot is called on the main thread. A slot may be empty only before
// the game installs the table (a test that makes actors without any
// controller); each slot says what its caller answers then.
#ifndef TVK_ACTORS_ACTORGAMEHOOKS_H
#define TVK_ACTORS_ACTORGAMEHOOKS_H

#include <cstdint>

#include "platform/HookTable.h"

// The game's timer list hands out these handles (game/TimerList.h declares
// the same two names); the actor code keeps them and gives them back.
struct tvkTimer;
typedef tvkTimer* tvkTimerID;
// A timer's callback gets its interval and parameter and returns the next
// interval; 0 removes the timer.
typedef uint32_t (*tvkTimerCallback)(uint32_t interval, void* param);

struct ActorGameHooks {
  // Game time in ms (it stands still while the game is paused). Empty: the
  // clock reads 0.
  uint32_t (*gameTicks)();
  // Adds a timer first due interval ms of game time from now; its callback
  // runs from the main loop's timer pass. Returns null when no memory is
  // left. Empty: no timer is added (null).
  tvkTimerID (*addTimer)(uint32_t interval, tvkTimerCallback callback, void* param);
  // Removes the timer; false when it is not in the list. Empty: false.
  bool (*removeTimer)(tvkTimerID id);
  // The key's name as the player names keys ("unknown key" for a code
  // without one); never null. Empty: "unknown key".
  const char* (*keyName)(int key);
};

template <>
struct HookTableDefaults<ActorGameHooks> : EmptyUntilInstalled<ActorGameHooks> {};

inline const ActorGameHooks& CurrentActorGameHooks() { return HookTable<ActorGameHooks>::Current(); }
// Returns the table it replaces.
inline ActorGameHooks SetActorGameHooks(const ActorGameHooks& hooks) {
  return HookTable<ActorGameHooks>::Set(hooks);
}

#endif
