// What event handling asks of an actor, in one place, so that the handlers
// read as the rules they follow. Every function takes a null actor as "no
// actor" and then answers the neutral value.
#ifndef TVK_ACTORS_ACTIONACTORLINK_H
#define TVK_ACTORS_ACTIONACTORLINK_H

#include <cstdint>

class Actor;
struct stAction;

// The actor's event-enable mask (all bits for no actor).
uint32_t ActorEventMask(Actor* actor);
// Reads and sets the flag that makes the Create Actor event happen once.
bool ActorCreateEventFired(Actor* actor);
void ActorSetCreateEventFired(Actor* actor);
// The name of the animation the actor shows; "" when none.
const char* ActorCurrentAnimation(Actor* actor);
// The name of the actor's x path, else of its y path; null without a path.
const char* ActorPathName(Actor* actor);
// The actor's clone name (name, '.', clone index) from its variable block.
const char* ActorCloneName(Actor* actor);
// Counts an "All Actors" sender; true when every expected sender has sent.
bool ActorCountActivationSender(Actor* actor, const char* senderCloneName);
// Hands a deferred record to the actor's pending list.
void ActorAddPendingAction(Actor* actor, stAction* record);
// A number that tells this actor from every other one alive (timer keys).
uint32_t ActorInstanceNumber(Actor* actor);
// Whether the controller is deleting every running actor as play ends.
bool ActorsBeingClearedForEdit();

// Whether the actor has an animation of the name.
bool ActorHasAnimation(Actor* actor, const char* animationName);

// Set Text: the actors it may reach and what it does to them.
bool ActorIsLive(Actor* actor);
bool ActorIsView(Actor* actor);
bool ActorIsRunning(Actor* actor);
// The event actor's parent actor; null when it is the root actor.
Actor* ActorParentUnlessRoot(Actor* actor);
Actor* ActorCreator(Actor* actor);
// Calls visit for each actor of the actors-by-name list of a name; false
// when the table has no list for the name.
bool ForEachActorNamed(const char* name, void (*visit)(Actor* actor, void* context),
                       void* context);
// The actor of a clone name, or null.
Actor* ActorByCloneName(const char* cloneName);
// Gives the actor a new text made from the record's text and font, or
// takes its text away when text is null.
void ActorSetTextFromRecord(Actor* actor, const stAction* text);

#endif
