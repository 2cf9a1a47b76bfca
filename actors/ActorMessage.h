// A message one actor sends another, queued by the controller and delivered
// at the start of the next frame. Equal values 123456 to 123459 are control
// markers the frame step acts on itself.
#ifndef TVK_ACTORS_ACTORMESSAGE_H
#define TVK_ACTORS_ACTORMESSAGE_H

#include <cstdint>

#include "foundation/tvkString.h"

class Actor;

enum ActorMessageMarker : int32_t {
  kMessageDestroyActor = 123456,
  kMessageRemoveCollisionActor = 123457,
  kMessageAddActiveActor = 123458,
  kMessageRemoveActiveActor = 123459,
};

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
