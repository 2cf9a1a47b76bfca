// The values an actor posts to itself (as both message values) to have the
// frame step act on it at the start of the next frame rather than deliver a
// message: 123456 to 123459, values no game sends.
#ifndef TVK_ACTORS_ACTORMESSAGEMARKER_H
#define TVK_ACTORS_ACTORMESSAGEMARKER_H

#include <cstdint>

enum ActorMessageMarker : int32_t {
  kMessageDestroyActor = 123456,
  kMessageRemoveCollisionActor = 123457,
  kMessageAddActiveActor = 123458,
  kMessageRemoveActiveActor = 123459,
};

#endif
