// Least version until the actor object exists: every actor answers as no
// actor would.
#include "actors/ActionActorLink.h"

uint32_t ActorEventMask(Actor*) { return 0xFFFFFFFFu; }
bool ActorCreateEventFired(Actor*) { return false; }
void ActorSetCreateEventFired(Actor*) {}
const char* ActorCurrentAnimation(Actor*) { return ""; }
const char* ActorPathName(Actor*) { return nullptr; }
const char* ActorCloneName(Actor*) { return ""; }
bool ActorCountActivationSender(Actor*, const char*) { return false; }
void ActorAddPendingAction(Actor*, stAction*) {}
uint32_t ActorInstanceNumber(Actor*) { return 0; }
bool ActorsBeingClearedForEdit() { return false; }
bool ActorIsLive(Actor*) { return false; }
bool ActorIsView(Actor*) { return false; }
bool ActorIsRunning(Actor*) { return false; }
Actor* ActorParentUnlessRoot(Actor*) { return nullptr; }
Actor* ActorCreator(Actor*) { return nullptr; }
bool ForEachActorNamed(const char*, void (*)(Actor*, void*), void*) { return false; }
Actor* ActorByCloneName(const char*) { return nullptr; }
void ActorSetTextFromRecord(Actor*, const stAction*) {}
