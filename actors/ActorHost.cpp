/*
 * Keeps the one installed ActorHost in a file-level pointer, null until SetActorHost installs one.
 */
#include "actors/ActorHost.h"

namespace {

ActorHost* gHost = nullptr;

}  // namespace

ActorHost* TheActorHost() { return gHost; }

void SetActorHost(ActorHost* host) { gHost = host; }
