// Collisions between actors: the set of pairs in contact, the contact
// direction, the physical response and the collision test at a place.
//
// The pairs in contact are kept by (event actor, collide actor): the same two
// actors make two pairs, one for each side's Collision event, so each side's
// once-per-contact records and Collision Finish follow its own view of the
// contact. Main thread only.
#ifndef TVK_ACTORS_COLLISIONS_H
#define TVK_ACTORS_COLLISIONS_H

#include <cstdint>

#include "actors/CollisionPairSet.h"

class Actor;

// Which actors a physical response moves.
enum CollisionMoveType { MOVE_EVENT_ACTOR_ONLY = 0, MOVE_COLLIDE_ACTOR_ONLY = 1, MOVE_BOTH_ACTORS = 2 };
// Where the masses of a physical response come from.
enum CollisionMassType { USE_CALCULATED_MASS = 3, USE_SPECIFIED_MASS = 4 };

// The pairs in contact (made on first use, lives for the process).
CollisionPairSet& CollisionPairs();
// Forgets every pair in contact (game mode switches).
void ClearCollisionPairs();
// Drops every pair in contact that has the actor on either side (it is
// being deleted), without events.
void ForgetCollisionPairsOf(Actor* actor);
// Removes (a, b) from the pairs in contact; when it was there, a gets its
// Collision Finish event for b.
void EndCollisionContact(Actor* a, Actor* b);

// Pairs of actors tested for a collision since the process started: tests
// count them to see how many pairs a frame looks at.
uint64_t CollisionPairTests();

// Called by every actor move: while a collision event runs, the actors it
// moved are noted, so that only their part of the image tree is brought up
// to date afterwards (not the whole tree per event).
void NoteActorMoved(Actor* actor);

// Whether a contact angle in degrees (from the event actor toward the
// collide actor, y growing downward) lies on the side: 0 any, 1 top, 2
// bottom, 3 left, 4 right, 5 top or bottom, 6 left or right.
bool CollisionSideMatches(double angle, int side);

// The contact direction of a and b in radians. moveType says which of them
// may be moved (see CollisionMoveType). With angleOnly both end where they
// started; otherwise the moving ones are pushed apart along the direction
// and their contact ends.
double FindCollisionNormal(Actor* a, Actor* b, int moveType, bool angleOnly);

// Elastic response between the current event and collide actors: 1 done, 0
// refused (bad parameters, no collide actor) with nothing changed.
int ExecPhysicalResponse(int moveType, int massType, double eventMass, double collideMass,
                         double eventVelocityMultiplier, double collideVelocityMultiplier);

// Whether the actor's image placed at (x, y) would touch another running
// actor that takes part in collisions.
bool CollidesAt(Actor* actor, int x, int y);

// 1 when the named actors are free of collisions at (x, y), else 0.
int ExecCollisionFree(const char* name, int x, int y);

#endif
