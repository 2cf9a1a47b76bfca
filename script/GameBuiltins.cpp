// The three builtin tables, in the order the engine set-up registers them.
#include "script/GameBuiltins.h"

#include "interpreter/code_block.h"

namespace {

// Until the builtins land: every entry answers 0.
val_t NotYetBuiltin() { return val_t{}; }

const script_lib_entry_t mathCanvasTable[] = {
    {"radtodeg", NotYetBuiltin, "double radtodeg(double a);"},
    {"degtorad", NotYetBuiltin, "double degtorad(double a);"},
    {"round", NotYetBuiltin, "double round(double a);"},
    {"min", NotYetBuiltin, "double min(double a, double b);"},
    {"max", NotYetBuiltin, "double max(double a, double b);"},
    {"distance", NotYetBuiltin, "double distance(double x1, double y1, double x2, double y2);"},
    {"direction", NotYetBuiltin, "double direction(double x1, double y1, double x2, double y2);"},
    {"vectoradd", NotYetBuiltin,
     "void vectoradd(double *angle1, double *magnitude1, double angle2, double magnitude2);"},
    {"setpen", NotYetBuiltin, "void setpen(int r, int g, int b, double transp, int pensize);"},
    {"moveto", NotYetBuiltin, "void moveto(int x, int y);"},
    {"lineto", NotYetBuiltin, "void lineto(int x, int y);"},
    {"screen_to_actor", NotYetBuiltin, "void screen_to_actor(int *x, int *y);"},
    {"actor_to_screen", NotYetBuiltin, "void actor_to_screen(int *x, int *y);"},
    {"erase", NotYetBuiltin, "void erase(int r, int g, int b, double transp);"},
    {"putpixel", NotYetBuiltin, "void putpixel(int x, int y);"},
    {"savecanvas", NotYetBuiltin, "void savecanvas();"},
    {"restorecanvas", NotYetBuiltin, "void restorecanvas();"},
    {"abs", NotYetBuiltin, "double abs(double a);"},
    {"sign", NotYetBuiltin, "double sign(double a);"},
    {"rand", NotYetBuiltin, "double rand(double a);"},
};

const script_lib_entry_t gameTable[] = {
    {"GetKeyState", NotYetBuiltin, "char *GetKeyState(void);"},
    {"getLastKey", NotYetBuiltin, "int getLastKey(void);"},
    {"getKeyText", NotYetBuiltin, "char *getKeyText(int key);"},
    {"remapKey", NotYetBuiltin, "void remapKey(int fromKey, int toKey);"},
    {"getAnimIndex", NotYetBuiltin, "int getAnimIndex(char *animName);"},
    {"getAnimName", NotYetBuiltin, "char *getAnimName(int animIndex);"},
    {"ChangeAnimation", NotYetBuiltin,
     "int ChangeAnimation(char *actorName, char *animationName, int state);"},
    {"ChangeAnimationDirection", NotYetBuiltin,
     "int ChangeAnimationDirection(char *actorName, int state);"},
    {"ChangeTransparency", NotYetBuiltin, "int ChangeTransparency(char *actorName, double transp);"},
    {"CollisionState", NotYetBuiltin, "int CollisionState(char *actorName, int state);"},
    {"VisibilityState", NotYetBuiltin, "int VisibilityState(char *actorName, int state);"},
    {"ChangePath", NotYetBuiltin, "int ChangePath(char *actorName, char *pathName, int axis);"},
    {"FollowMouse", NotYetBuiltin, "int FollowMouse(char *actorName, int axis);"},
    {"ChangeParent", NotYetBuiltin, "int ChangeParent(char *actorName, char *parentName);"},
    {"SendActivationEvent", NotYetBuiltin, "int SendActivationEvent(char *cloneName);"},
    {"ChangeCursor", NotYetBuiltin,
     "int ChangeCursor(char *actorName, char *imgName, int nFramesH, int nFramesV, int hotSpotX, "
     "int hotSpotY);"},
    {"DestroyActor", NotYetBuiltin, "int DestroyActor(char *actorName);"},
    {"CreateTimer", NotYetBuiltin,
     "int CreateTimer(char *actorName, char *timerName, int milliseconds);"},
    {"DestroyTimer", NotYetBuiltin, "int DestroyTimer(char *timerName);"},
    {"ChangeZDepth", NotYetBuiltin, "int ChangeZDepth(char *actorName, double zdepth);"},
    {"PlaySound", NotYetBuiltin, "int PlaySound(char *soundPath, double volume, int loop);"},
    {"PlaySound2", NotYetBuiltin,
     "int PlaySound2(char *soundPath, double volume, int loop, double pan);"},
    {"PlayMusic", NotYetBuiltin, "int PlayMusic(char *soundPath, double volume, int loop);"},
    {"PlayMusic2", NotYetBuiltin,
     "int PlayMusic2(char *soundPath, double volume, int loop, int priority);"},
    {"setPan", NotYetBuiltin, "void setPan(int channel, double pan);"},
    {"setVolume", NotYetBuiltin, "void setVolume(int channel, double volume);"},
    {"stopSound", NotYetBuiltin, "void stopSound(int channel);"},
    {"ToAnteriorPosition", NotYetBuiltin, "int ToAnteriorPosition(char *actorName);"},
    {"EventEnable", NotYetBuiltin, "int EventEnable(char *actorName, unsigned long event);"},
    {"EventDisable", NotYetBuiltin, "int EventDisable(char *actorName, unsigned long event);"},
    {"ExitGame", NotYetBuiltin, "int ExitGame(void);"},
    {"LoadGame", NotYetBuiltin, "int LoadGame(char *gamePath);"},
    {"SuspendGame", NotYetBuiltin, "void SuspendGame(void);"},
    {"PauseGameOn", NotYetBuiltin, "void PauseGameOn(void);"},
    {"PauseGameOff", NotYetBuiltin, "void PauseGameOff(void);"},
    {"ActorCount", NotYetBuiltin, "int ActorCount(char *actorName);"},
    {"CollisionFree", NotYetBuiltin, "int CollisionFree(char *actorName, int x, int y);"},
    {"MoveTo", NotYetBuiltin,
     "int MoveTo(char *actorName, double x, double y, double velocity, char *relativeActor);"},
    {"PhysicalResponse", NotYetBuiltin,
     "int PhysicalResponse(int moveType, int massType, double massEventActor, double "
     "massCollideActor, double eventVelocityMultiplier, double collideVelocityMultiplier);"},
    {"openUrl", NotYetBuiltin, "void openUrl(const char *url);"},
    {"saveVars", NotYetBuiltin, "void saveVars(char *file, char *group);"},
    {"loadVars", NotYetBuiltin, "void loadVars(char *file, char *group);"},
    {"getTime", NotYetBuiltin, "stTime getTime(void);"},
    {"getOwner", NotYetBuiltin, "char *getOwner(void);"},
    {"getHardwareID", NotYetBuiltin, "char *getHardwareID(void);"},
};

const script_lib_entry_t actorTable[] = {
    {"getAllActorsInCollision", NotYetBuiltin,
     "Actor *getAllActorsInCollision(char *cloneName, int *nActors);"},
    {"getclone", NotYetBuiltin, "Actor *getclone(char *cloneName);"},
    {"getactor", NotYetBuiltin, "Actor *getactor(int x, int y);"},
    {"CreateActor", NotYetBuiltin,
     "Actor *CreateActor(char *creatorName, char *animationName, char *parentName, char "
     "*pathName, int xpos, int ypos, int absolutePosition);"},
};

template <int N>
const script_lib_entry_t* TableOf(const script_lib_entry_t (&table)[N], int* count) {
    *count = N;
    return table;
}

}  // namespace

const script_lib_entry_t* MathCanvasBuiltinTable(int* count) {
    return TableOf(mathCanvasTable, count);
}
const script_lib_entry_t* GameBuiltinTable(int* count) { return TableOf(gameTable, count); }
const script_lib_entry_t* ActorBuiltinTable(int* count) { return TableOf(actorTable, count); }
