// The small integers that name events and actions, shared by the game stream,
// the event tables and the script API. Each table below owns its numbers and
// display names; the enums and the name look-ups are generated from it, so
// they cannot drift apart. Display names are the texts the event
// descriptions show.
#ifndef TVK_ACTORS_ACTIONKINDS_H
#define TVK_ACTORS_ACTIONKINDS_H

#include <cstdint>

// Event kinds: number, enum suffix, display name. A record of any other
// kind stays in its Action's chain but is filed nowhere, so no event runs it.
#define TVK_EVENT_KINDS(X)                           \
  X(0, DrawActor, "Draw Actor")                      \
  X(1, AnimationFinish, "Animation Finish")          \
  X(2, PathFinish, "Path Finish")                    \
  X(3, MouseEnter, "Mouse Enter")                    \
  X(4, MouseLeave, "Mouse Leave")                    \
  X(6, CreateActor, "Create Actor")                  \
  X(7, Collision, "Collision")                       \
  X(8, Timer, "Timer")                               \
  X(9, KeyDown, "Key Down")                          \
  X(10, KeyUp, "Key Up")                             \
  X(11, MouseButtonDown, "Mouse Button Down")        \
  X(12, MouseButtonUp, "Mouse Button Up")            \
  X(39, DestroyActor, "Destroy Actor")               \
  X(40, OutOfVision, "Out of Vision")                \
  X(43, ActivationEvent, "Activation Event")         \
  X(45, CollisionFinish, "Collision Finish")         \
  X(46, MoveFinish, "Move Finish")

// Action kinds: number, enum suffix, display name. Kinds 28 and 37 have two
// names chosen by a flag of the record (see GetActionKindName); the name
// here is the one for a cleared flag. Any other number has no action: such
// records do nothing when run and have an empty name.
#define TVK_ACTION_KINDS(X)                                        \
  X(14, ChangeAnimation, "Change Animation")                       \
  X(15, ChangeAnimationDirection, "Change Animation Direction")     \
  X(16, ChangePath, "Change Path")                                 \
  X(17, CollisionState, "Collision State")                         \
  X(19, ChangeTransparency, "Change Transparency")                 \
  X(20, ChangeParent, "Change Parent")                             \
  X(23, ChangeCursor, "Change Cursor")                             \
  X(24, CreateTimer, "Create Timer")                               \
  X(25, DestroyTimer, "Destroy Timer")                             \
  X(26, DestroyActor, "Destroy Actor")                             \
  X(27, CreateActor, "Create Actor")                               \
  X(28, PlayAudio, "Play Sound")                                   \
  X(29, VisibilityState, "Visibility State")                       \
  X(32, FollowMouse, "Follow Mouse")                               \
  X(33, ScriptEditor, "Script Editor")                             \
  X(34, SetText, "Set Text")                                       \
  X(35, ConditionalAction, "Conditional Action")                   \
  X(36, ChangeZDepth, "Change Z Depth")                            \
  X(37, EventEnable, "Event Disable")                              \
  X(38, ToAnteriorPosition, "To Anterior Position")                \
  X(41, MoveTo, "Move To")                                         \
  X(42, ActivationEvent, "Activation Event")                       \
  X(44, PhysicalResponse, "Physical Response")

enum EventKind : int32_t {
#define TVK_EVENT_ENUM(number, suffix, name) kEvent##suffix = number,
  TVK_EVENT_KINDS(TVK_EVENT_ENUM)
#undef TVK_EVENT_ENUM
};

enum ActionKind : int16_t {
#define TVK_ACTION_ENUM(number, suffix, name) kAction##suffix = number,
  TVK_ACTION_KINDS(TVK_ACTION_ENUM)
#undef TVK_ACTION_ENUM
};

// The display name of an event kind; null for a number outside the table.
const char* EventKindName(int32_t kind);
// The display name of an action kind as the table gives it; null outside it.
const char* ActionKindTableName(int32_t kind);

// Key codes that stand for a list of keys in a Key Down or Key Up record.
enum : int32_t {
  kKeyListAny = 416,      // any key
  kKeyListAll = 417,      // every key of the list held
  kKeyListInOrder = 418,  // the list's keys pressed in that order
  kKeyListOneOf = 419,    // at least one key of the list held
};

// Event-enable mask bits of an actor (script constants of the same names).
enum : uint32_t {
  EVENTMOUSEBUTTONDOWN = 0x1,
  EVENTMOUSEBUTTONUP = 0x2,
  EVENTANIMATION = 0x8,
  EVENTANIMATIONFINISH = 0x10,
  EVENTPATHFINISH = 0x20,
  EVENTMOUSEENTER = 0x40,
  EVENTMOUSELEAVE = 0x80,
  EVENTKEYDOWN = 0x100,
  EVENTKEYUP = 0x200,
  EVENTTIMER = 0x400,
  EVENTCOLLISION = 0x1000,
  EVENTCREATE = 0x2000,
  EVENTDESTROYACTOR = 0x4000,
  EVENTOUTOFVISION = 0x8000,
  EVENTACTIVATIONEVENT = 0x10000,
  EVENTCOLLISIONFINISH = 0x20000,
  EVENTMOVEFINISH = 0x40000,
  EVENTALL = 0xFFFFFFFFu,
};

// Table keys of the name-keyed event tables.
extern const char* const kAnyActorKey;      // "Any Actor"
extern const char* const kAllActorsKey;     // "All Actors"
extern const char* const kAnyAnimationKey;  // "Any Animation"
extern const char* const kAnyPathKey;       // "Any Path"

#endif
