// A timer the game defines by name: what an actor's timer of that name is
// created with. Type 1 is a random timer (a delay drawn between minimum and
// interval); every other type keeps the interval fixed.
#ifndef TVK_GAME_STTIMERDEFINITION_H
#define TVK_GAME_STTIMERDEFINITION_H

#include <cstdint>

struct stTimerDefinition {
  // A repeat count that never runs out.
  static constexpr int32_t kRepeatForever = -10;
  static constexpr uint8_t kRandomType = 1;

  uint32_t interval = 0;  // milliseconds; the maximum of a random timer
  uint32_t minimum = 0;   // milliseconds; random timers only
  int32_t repeatCount = 0;
  uint8_t type = 0;
};

#endif
