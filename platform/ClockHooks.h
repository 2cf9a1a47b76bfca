// Where the player's time comes from. The game clock (game/GameClock.h), the
// frame pacing, the 1 ms waits of the main loop and the button reader's
// throttle all read system time through this table, so a test can install
// a virtual clock on which every run is deterministic.
//
// SDL's own timing is not routed here: its key repeat and SDL_mixer's fades
// run on SDL's real-time SDL_GetTicks, whatever table is installed.
#ifndef TVK_PLATFORM_CLOCKHOOKS_H
#define TVK_PLATFORM_CLOCKHOOKS_H

#include <cstdint>

#include "platform/HookTable.h"

struct ClockHooks {
  // Milliseconds of system time since a fixed start, wrapping at 2^32.
  // Called on any thread (main loop, pacing thread, the audio thread through
  // the game clock). Never null. Default: a monotonic clock started with the
  // process.
  uint32_t (*SystemTicks)();
  // Waits ms milliseconds. Called on the main thread by the wait loop (1 ms
  // when nothing was due) and by the suspended handler, and on the pacing
  // thread between frames. Never null. Default: SDL_Delay.
  void (*Delay)(uint32_t ms);
  // False for real time. True when time moves only when the main thread
  // calls Delay (a virtual clock): no pacing thread is started then, and the
  // main loop raises frames itself, one frame period of that time apart.
  bool virtualTime;
};

ClockHooks DefaultClockHooks();

// The table starts as the defaults; null entries of a table given to Set
// keep the default for that call.
template <>
struct HookTableDefaults<ClockHooks> {
  static ClockHooks Initial() { return DefaultClockHooks(); }
  static void FillNullSlots(ClockHooks& hooks);
};

inline const ClockHooks& CurrentClockHooks() { return HookTable<ClockHooks>::Current(); }
// Replaces the table (null entries as above) and returns the previous one.
// Install it while no pacing thread runs (the controller's frame rate
// restarts it).
inline ClockHooks SetClockHooks(const ClockHooks& hooks) { return HookTable<ClockHooks>::Set(hooks); }

// Shorthands for the installed table.
inline uint32_t SystemTicks() { return CurrentClockHooks().SystemTicks(); }
inline void ClockDelay(uint32_t ms) { CurrentClockHooks().Delay(ms); }

// A virtual clock for tests, fuzz targets and benchmarks: installed for the
// object's life, starting at `start` ms; Delay advances it instead of
// sleeping. One instance at a time.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(uint32_t start = 1000);
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

  uint32_t Now() const;
  void Advance(uint32_t ms);
  void Set(uint32_t now);

 private:
  ClockHooks saved_;
};

#endif
