// Least versions until the built-in executors, actor creation and the
// physical response exist: each action does nothing and answers 0 (none).
#include "actors/ActionExecutors.h"

int ExecChangeAnimation(const char*, const char*, int) { return 0; }
int ExecChangeAnimationDirection(const char*, int) { return 0; }
int ExecChangePath(const char*, const char*, int) { return 0; }
int ExecCollisionState(const char*, unsigned char) { return 0; }
int ExecChangeTransparency(const char*, double) { return 0; }
int ExecChangeParent(const char*, const char*) { return 0; }
int ExecChangeCursor(const char*, const char*, int, int, int, int) { return 0; }
int ExecCreateTimer(const char*, const char*, int) { return 0; }
int ExecDestroyTimer(const char*) { return 0; }
int ExecDestroyActor(const char*) { return 0; }
Actor* ExecCreateActor(const char*, const char*, const char*, const char*, int, int, unsigned char) {
  return nullptr;
}
int ExecPlaySound(const char*, double, int, int16_t) { return 0; }
int ExecPlayMusic(const char*, double, int, int) { return 0; }
int ExecVisibilityState(const char*, unsigned char) { return 0; }
int ExecFollowMouse(const char*, int) { return 0; }
int ExecChangeZDepth(const char*, double) { return 0; }
int ExecEventEnable(const char*, int) { return 0; }
int ExecEventDisable(const char*, int) { return 0; }
int ExecToAnteriorPosition(const char*) { return 0; }
int ExecMoveTo(const char*, double, double, double, const char*, const char*, int) { return 0; }
int ExecSendActivationEvent(const char*) { return 0; }
int ExecPhysicalResponse(int, int, double, double, double, double) { return 0; }
