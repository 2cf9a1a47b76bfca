// Actor: reading one actor record.
//
// Least version until actor records are read: nothing is read and no actor
// is made (null), so an actor asked for by name and not yet in play stays
// absent.
#include "actors/Actor.h"

Actor* Actor::LoadActor(tvkRWops*, bool, uint32_t) { return nullptr; }
