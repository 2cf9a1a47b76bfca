// The three builtin tables, in the order the engine set-up registers them.
#include "script/GameBuiltins.h"

#include "script/GameBuiltinFunctions.h"

namespace {

// Each entry pairs the name a script calls with its host function and the prototype the
// interpreter parses for it. The host function reads its arguments by position, so a prototype's
// parameter order and types must stay in step with what the function reads. Pointer parameters, as
// in vectoradd, screen_to_actor and actor_to_screen, are where the builtin hands values back to
// the script. The header's counts and first and last names describe these arrays, so adding or
// moving an entry means updating them.
const script_lib_entry_t mathCanvasTable[] = {
    {"radtodeg", BuiltinRadToDeg, "double radtodeg(double a);"},
    {"degtorad", BuiltinDegToRad, "double degtorad(double a);"},
    {"round", BuiltinRound, "double round(double a);"},
    {"min", BuiltinMin, "double min(double a, double b);"},
    {"max", BuiltinMax, "double max(double a, double b);"},
    {"distance", BuiltinDistance, "double distance(double x1, double y1, double x2, double y2);"},
    {"direction", BuiltinDirection, "double direction(double x1, double y1, double x2, double y2);"},
    {"vectoradd", BuiltinVectorAdd,
     "void vectoradd(double *angle1, double *magnitude1, double angle2, double magnitude2);"},
    {"setpen", BuiltinSetPen, "void setpen(int r, int g, int b, double transp, int pensize);"},
    {"moveto", BuiltinMoveTo, "void moveto(int x, int y);"},
    {"lineto", BuiltinLineTo, "void lineto(int x, int y);"},
    {"screen_to_actor", BuiltinScreenToActor, "void screen_to_actor(int *x, int *y);"},
    {"actor_to_screen", BuiltinActorToScreen, "void actor_to_screen(int *x, int *y);"},
    {"erase", BuiltinErase, "void erase(int r, int g, int b, double transp);"},
    {"putpixel", BuiltinPutPixel, "void putpixel(int x, int y);"},
    {"savecanvas", BuiltinSaveCanvas, "void savecanvas();"},
    {"restorecanvas", BuiltinRestoreCanvas, "void restorecanvas();"},
    {"abs", BuiltinAbs, "double abs(double a);"},
    {"sign", BuiltinSign, "double sign(double a);"},
    {"rand", BuiltinRand, "double rand(double a);"},
};

// The script name "MoveTo" goes to BuiltinMoveToAction, the built-in action, while the lower-case
// "moveto" of the canvas table goes to BuiltinMoveTo; the two names differ only in case and both
// must stay. getTime answers the script type stTime by value, so its prototype parses only where
// that type is declared. The channel parameters of setPan, setVolume and stopSound take the
// numbers PlaySound answers.
const script_lib_entry_t gameTable[] = {
    {"GetKeyState", BuiltinGetKeyState, "char *GetKeyState(void);"},
    {"getLastKey", BuiltinGetLastKey, "int getLastKey(void);"},
    {"getKeyText", BuiltinGetKeyText, "char *getKeyText(int key);"},
    {"remapKey", BuiltinRemapKey, "void remapKey(int fromKey, int toKey);"},
    {"getAnimIndex", BuiltinGetAnimIndex, "int getAnimIndex(char *animName);"},
    {"getAnimName", BuiltinGetAnimName, "char *getAnimName(int animIndex);"},
    {"ChangeAnimation", BuiltinChangeAnimation,
     "int ChangeAnimation(char *actorName, char *animationName, int state);"},
    {"ChangeAnimationDirection", BuiltinChangeAnimationDirection,
     "int ChangeAnimationDirection(char *actorName, int state);"},
    {"ChangeTransparency", BuiltinChangeTransparency, "int ChangeTransparency(char *actorName, double transp);"},
    {"CollisionState", BuiltinCollisionState, "int CollisionState(char *actorName, int state);"},
    {"VisibilityState", BuiltinVisibilityState, "int VisibilityState(char *actorName, int state);"},
    {"ChangePath", BuiltinChangePath, "int ChangePath(char *actorName, char *pathName, int axis);"},
    {"FollowMouse", BuiltinFollowMouse, "int FollowMouse(char *actorName, int axis);"},
    {"ChangeParent", BuiltinChangeParent, "int ChangeParent(char *actorName, char *parentName);"},
    {"SendActivationEvent", BuiltinSendActivationEvent, "int SendActivationEvent(char *cloneName);"},
    {"ChangeCursor", BuiltinChangeCursor,
     "int ChangeCursor(char *actorName, char *imgName, int nFramesH, int nFramesV, int hotSpotX, "
     "int hotSpotY);"},
    {"DestroyActor", BuiltinDestroyActor, "int DestroyActor(char *actorName);"},
    {"CreateTimer", BuiltinCreateTimer,
     "int CreateTimer(char *actorName, char *timerName, int milliseconds);"},
    {"DestroyTimer", BuiltinDestroyTimer, "int DestroyTimer(char *timerName);"},
    {"ChangeZDepth", BuiltinChangeZDepth, "int ChangeZDepth(char *actorName, double zdepth);"},
    {"PlaySound", BuiltinPlaySound, "int PlaySound(char *soundPath, double volume, int loop);"},
    {"PlaySound2", BuiltinPlaySound2,
     "int PlaySound2(char *soundPath, double volume, int loop, double pan);"},
    {"PlayMusic", BuiltinPlayMusic, "int PlayMusic(char *soundPath, double volume, int loop);"},
    {"PlayMusic2", BuiltinPlayMusic2,
     "int PlayMusic2(char *soundPath, double volume, int loop, int priority);"},
    {"setPan", BuiltinSetPan, "void setPan(int channel, double pan);"},
    {"setVolume", BuiltinSetVolume, "void setVolume(int channel, double volume);"},
    {"stopSound", BuiltinStopSound, "void stopSound(int channel);"},
    {"ToAnteriorPosition", BuiltinToAnteriorPosition, "int ToAnteriorPosition(char *actorName);"},
    {"EventEnable", BuiltinEventEnable, "int EventEnable(char *actorName, unsigned long event);"},
    {"EventDisable", BuiltinEventDisable, "int EventDisable(char *actorName, unsigned long event);"},
    {"ExitGame", BuiltinExitGame, "int ExitGame(void);"},
    {"LoadGame", BuiltinLoadGame, "int LoadGame(char *gamePath);"},
    {"SuspendGame", BuiltinSuspendGame, "void SuspendGame(void);"},
    {"PauseGameOn", BuiltinPauseGameOn, "void PauseGameOn(void);"},
    {"PauseGameOff", BuiltinPauseGameOff, "void PauseGameOff(void);"},
    {"ActorCount", BuiltinActorCount, "int ActorCount(char *actorName);"},
    {"CollisionFree", BuiltinCollisionFree, "int CollisionFree(char *actorName, int x, int y);"},
    {"MoveTo", BuiltinMoveToAction,
     "int MoveTo(char *actorName, double x, double y, double velocity, char *relativeActor);"},
    {"PhysicalResponse", BuiltinPhysicalResponse,
     "int PhysicalResponse(int moveType, int massType, double massEventActor, double "
     "massCollideActor, double eventVelocityMultiplier, double collideVelocityMultiplier);"},
    {"openUrl", BuiltinOpenUrl, "void openUrl(const char *url);"},
    {"saveVars", BuiltinSaveVars, "void saveVars(char *file, char *group);"},
    {"loadVars", BuiltinLoadVars, "void loadVars(char *file, char *group);"},
    {"getTime", BuiltinGetTime, "stTime getTime(void);"},
    {"getOwner", BuiltinGetOwner, "char *getOwner(void);"},
    {"getHardwareID", BuiltinGetHardwareID, "char *getHardwareID(void);"},
};

// getAllActorsInCollision hands back its count through the int pointer of its second argument and
// answers a pointer to that many consecutive actor blocks. The other three answer one block each,
// or the invalid-actor block when they find no actor.
const script_lib_entry_t actorTable[] = {
    {"getAllActorsInCollision", BuiltinGetAllActorsInCollision,
     "Actor *getAllActorsInCollision(char *cloneName, int *nActors);"},
    {"getclone", BuiltinGetClone, "Actor *getclone(char *cloneName);"},
    {"getactor", BuiltinGetActor, "Actor *getactor(int x, int y);"},
    {"CreateActor", BuiltinCreateActor,
     "Actor *CreateActor(char *creatorName, char *animationName, char *parentName, char "
     "*pathName, int xpos, int ypos, int absolutePosition);"},
};

// N is deduced from the array's own type, so the count cannot drift from the table: adding an
// entry changes it with no other edit, and passing a decayed pointer instead of an array would not
// compile. For mathCanvasTable, N is 20 and *count becomes 20.
template <int N>
const script_lib_entry_t* TableOf(const script_lib_entry_t (&table)[N], int* count) {
    *count = N;
    // The tables have static storage duration in this file, so the pointer handed back stays valid
    // for the rest of the program and the caller must not free it.
    return table;
}

}  // namespace

// count must point to writable storage; it is written before the table is returned, and each of
// the three accessors only forwards to TableOf.
const script_lib_entry_t* MathCanvasBuiltinTable(int* count) {
    return TableOf(mathCanvasTable, count);
}
const script_lib_entry_t* GameBuiltinTable(int* count) { return TableOf(gameTable, count); }
const script_lib_entry_t* ActorBuiltinTable(int* count) { return TableOf(actorTable, count); }
