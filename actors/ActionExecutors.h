// The built-in actions that action records run, called by the dispatcher
// with the fields of the record. Names are zero-terminated; a null name
// makes an executor do nothing and answer 0 (null for ExecCreateActor).
// Targets may be "Event Actor", "Collide Actor", "Parent Actor", "Creator
// Actor", an actor name or a clone name.
#ifndef TVK_ACTORS_ACTIONEXECUTORS_H
#define TVK_ACTORS_ACTIONEXECUTORS_H

#include <cstdint>

class Actor;

int ExecChangeAnimation(const char* target, const char* animationName, int state);
int ExecChangeAnimationDirection(const char* target, int state);
int ExecChangePath(const char* target, const char* pathName, int axis);
int ExecCollisionState(const char* target, unsigned char enable);
int ExecChangeTransparency(const char* target, double transparency);
int ExecChangeParent(const char* target, const char* parentName);
int ExecChangeCursor(const char* target, const char* imageName, int framesAcross, int framesDown,
                     int hotSpotX, int hotSpotY);
int ExecCreateTimer(const char* target, const char* timerName, int interval);
int ExecDestroyTimer(const char* timerName);
int ExecDestroyActor(const char* target);
Actor* ExecCreateActor(const char* actorName, const char* animationName, const char* parentName,
                       const char* pathName, int x, int y, unsigned char absolutePosition);
int ExecPlaySound(const char* fileName, double volume, int loops, int16_t pan);
int ExecPlayMusic(const char* fileName, double volume, int loops, int priority);
int ExecVisibilityState(const char* target, unsigned char state);
int ExecFollowMouse(const char* target, int axis);
int ExecChangeZDepth(const char* target, double depth);
int ExecEventEnable(const char* target, int mask);
int ExecEventDisable(const char* target, int mask);
int ExecToAnteriorPosition(const char* target);
int ExecMoveTo(const char* target, double x, double y, double velocity, const char* relativeTo,
               const char* reservedName, int reservedValue);
int ExecSendActivationEvent(const char* receiverCloneName);
// The running actors of a name (1 or 0 for a clone name, which may be
// loaded and put into play).
int ExecActorCount(const char* name);
// Posts the quit event; 1.
int ExecExitGame();
// Asks the main loop to load the game file; 1, or 0 without a path.
int ExecLoadGame(const char* path);
// On the current event actor and collide actor; 1 done, 0 refused.
int ExecPhysicalResponse(int moveType, int massType, double eventMass, double collideMass,
                         double eventVelocityMultiplier, double collideVelocityMultiplier);

#endif
