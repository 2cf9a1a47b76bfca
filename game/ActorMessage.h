// A message one actor sends another, queued by the controller and delivered
// at the start of the next frame. Equal values 123456 to 123459 are control
// markers the frame step acts on itself.
#ifndef TVK_GAME_ACTORMESSAGE_H
#define TVK_GAME_ACTORMESSAGE_H

#include <cstdint>

#include "actors/ActorMessageMarker.h"
#include "foundation/tvkString.h"

class Actor;

struct ActorMessage {
  ActorMessage(Actor* sender, Actor* target, int32_t value1, int32_t value2, const tvkString& targetName)
      : sender(sender), target(target), value1(value1), value2(value2), targetName(targetName) {}

  Actor* sender;
  Actor* target;
  int32_t value1;
  int32_t value2;
  tvkString targetName;  // the target's name when the message was queued
};

#endif
