/*
 * Provides two clocks. The real one counts milliseconds since process start on a steady clock and
 * waits with SDL_Delay. The virtual one is a shared atomic counter that Delay advances.
 * ScopedVirtualClock saves the installed table, installs the virtual pair with virtualTime set,
 * and restores the saved table on destruction. Its Now, Advance and Set act on the same counter
 * the installed hooks read.
 */
#include "platform/ClockHooks.h"

#include <SDL/SDL.h>

#include <atomic>
#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation, so ticks count from process start.
const SteadyClock::time_point gProcessStart = SteadyClock::now();

uint32_t MonotonicTicks() {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - gProcessStart);
  // The cast to 32 bits makes the count wrap after 2^32 ms, about 49.7 days.
  return static_cast<uint32_t>(elapsed.count());
}

void SdlDelay(uint32_t ms) { SDL_Delay(ms); }

std::atomic<uint32_t> gVirtualNow{0};

uint32_t VirtualTicks() { return gVirtualNow.load(std::memory_order_relaxed); }
void VirtualDelay(uint32_t ms) { gVirtualNow.fetch_add(ms, std::memory_order_relaxed); }

}  // namespace

ClockHooks DefaultClockHooks() {
  ClockHooks hooks = {};
  hooks.SystemTicks = MonotonicTicks;
  hooks.Delay = SdlDelay;
  hooks.virtualTime = false;
  return hooks;
}

void HookTableDefaults<ClockHooks>::FillNullSlots(ClockHooks& hooks) {
  if (!hooks.SystemTicks) hooks.SystemTicks = MonotonicTicks;
  if (!hooks.Delay) hooks.Delay = SdlDelay;
}

ScopedVirtualClock::ScopedVirtualClock(uint32_t start) : saved_(CurrentClockHooks()) {
  // The counter is stored before the hooks are installed, so the first SystemTicks through the new
  // table already reads start.
  gVirtualNow.store(start);
  ClockHooks hooks = {};
  hooks.SystemTicks = VirtualTicks;
  hooks.Delay = VirtualDelay;
  hooks.virtualTime = true;
  SetClockHooks(hooks);
}

ScopedVirtualClock::~ScopedVirtualClock() { SetClockHooks(saved_); }

uint32_t ScopedVirtualClock::Now() const { return gVirtualNow.load(); }
void ScopedVirtualClock::Advance(uint32_t ms) { gVirtualNow.fetch_add(ms); }
void ScopedVirtualClock::Set(uint32_t now) { gVirtualNow.store(now); }
