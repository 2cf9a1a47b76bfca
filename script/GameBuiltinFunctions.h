// The host functions of the game builtins, as the registration tables name
// them. Each follows the builtin calling convention: it reads the script's
// arguments from the argument cells of the call in progress and answers one
// value cell. Private to the bridge (scripts reach them by name).
#ifndef TVK_SCRIPT_GAMEBUILTINFUNCTIONS_H
#define TVK_SCRIPT_GAMEBUILTINFUNCTIONS_H

#include "interpreter/script_embedding.h"

// {=== Maths and canvas (GameBuiltinsMaths.cpp, GameBuiltinsCanvas.cpp)
val_t BuiltinRadToDeg();
val_t BuiltinDegToRad();
val_t BuiltinRound();
val_t BuiltinMin();
val_t BuiltinMax();
val_t BuiltinDistance();
val_t BuiltinDirection();
val_t BuiltinVectorAdd();
val_t BuiltinSetPen();
val_t BuiltinMoveTo();
val_t BuiltinLineTo();
val_t BuiltinScreenToActor();
val_t BuiltinActorToScreen();
val_t BuiltinErase();
val_t BuiltinPutPixel();
val_t BuiltinSaveCanvas();
val_t BuiltinRestoreCanvas();
val_t BuiltinAbs();
val_t BuiltinSign();
val_t BuiltinRand();
// }===

// {=== Keys and animations (GameBuiltinsInput.cpp)
val_t BuiltinGetKeyState();
val_t BuiltinGetLastKey();
val_t BuiltinGetKeyText();
val_t BuiltinRemapKey();
val_t BuiltinGetAnimIndex();
val_t BuiltinGetAnimName();
// }===

// {=== Built-in actions (GameBuiltinsActions.cpp)
val_t BuiltinChangeAnimation();
val_t BuiltinChangeAnimationDirection();
val_t BuiltinChangeTransparency();
val_t BuiltinCollisionState();
val_t BuiltinVisibilityState();
val_t BuiltinChangePath();
val_t BuiltinFollowMouse();
val_t BuiltinChangeParent();
val_t BuiltinSendActivationEvent();
val_t BuiltinChangeCursor();
val_t BuiltinDestroyActor();
val_t BuiltinCreateTimer();
val_t BuiltinDestroyTimer();
val_t BuiltinChangeZDepth();
val_t BuiltinToAnteriorPosition();
val_t BuiltinEventEnable();
val_t BuiltinEventDisable();
val_t BuiltinActorCount();
val_t BuiltinCollisionFree();
val_t BuiltinMoveToAction();
val_t BuiltinPhysicalResponse();
// }===

// {=== Sound and music (GameBuiltinsAudio.cpp)
val_t BuiltinPlaySound();
val_t BuiltinPlaySound2();
val_t BuiltinPlayMusic();
val_t BuiltinPlayMusic2();
val_t BuiltinSetPan();
val_t BuiltinSetVolume();
val_t BuiltinStopSound();
// }===

// {=== Game control, saved variables, time (GameBuiltinsGame.cpp)
val_t BuiltinExitGame();
val_t BuiltinLoadGame();
val_t BuiltinSuspendGame();
val_t BuiltinPauseGameOn();
val_t BuiltinPauseGameOff();
val_t BuiltinOpenUrl();
val_t BuiltinSaveVars();
val_t BuiltinLoadVars();
val_t BuiltinGetTime();
val_t BuiltinGetOwner();
val_t BuiltinGetHardwareID();
// }===

// {=== Actor pointers (GameBuiltinsActors.cpp)
val_t BuiltinGetAllActorsInCollision();
val_t BuiltinGetClone();
val_t BuiltinGetActor();
val_t BuiltinCreateActor();
// }===

#endif
