// One configured rule of a game: when an event happens to an actor of some
// name, perform an action with its parameters on a target.
//
// Stored, a record is a fixed block of 672 little-endian bytes (whole or
// compressed, see Load); in memory it is this native struct, decoded field by
// field. The parameter block (stored bytes 72-591) means something else for
// every action kind, so only the fields of the record's own kind are decoded
// (the union member named after it); the other members stay zero. The
// stored pointer slots carry nothing: the chain link, the compiled script,
// the event stamp live in native fields, and the slot that doubles as Create
// Actor's x is two fields. Every text is zero-terminated, one byte longer
// than its stored field.
#ifndef TVK_ACTORS_STACTION_H
#define TVK_ACTORS_STACTION_H

#include <cstdint>

#include "actors/ActionKinds.h"
#include "actors/stEvent.h"
#include "foundation/tvkString.h"

class Script;
struct tvkRWops;

// Parameters of each action kind (stored offsets in the comments).
struct stChangeAnimationParams {  // 14, and 15 (state only)
  char name[33];                  // 72 char[32]
  uint16_t state;                 // 104: FORWARD 4, BACKWARD 5, STOPPED 6, NO_CHANGE 8
};
struct stChangePathParams {  // 16
  char name[33];             // 72 char[32]
  uint16_t axis;             // 104: BOTH 0, X 1, Y 2
};
struct stStateParams {  // 17, 29
  uint8_t state;        // 72
};
struct stTransparencyParams {  // 19
  double transparency;         // 80: 0 opaque .. 1 invisible
};
struct stNameParams {  // 20 parent, 25 timer, 26 actor to destroy
  char name[33];       // 72 char[32]
};
struct stCursorParams {  // 23
  char imageName[257];   // 72 text, before 328
  uint16_t framesAcross, framesDown, hotSpotX, hotSpotY;  // 328, 330, 332, 334
};
struct stCreateTimerParams {  // 24
  char name[33];              // 72 char[32]
  uint32_t interval;          // 104, milliseconds
};
struct stCreateActorParams {  // 27 (x and y are the record's createX, createY)
  char actorName[33];         // 72
  char animationName[33];     // 104
  char parentName[33];        // 136
  char pathName[33];          // 168
};
struct stAudioParams {  // 28
  uint8_t music;        // 72: 1 music, 0 sound
  char fileName[258];   // 73 text, before 330
  uint16_t volume;      // 330: 0..128
  uint16_t loops;       // 332
  uint8_t priority;     // 334, music
  int16_t pan;          // 336, sound
};
struct stScriptParams {  // 33 script, 35 condition script
  char name[521];        // 72 text, to the end of the block
};
struct stSetTextParams {  // 34
  char text[257];         // 72 char[256]
  char fontName[257];     // 328 char[256]
  uint16_t fontParam1, fontParam2;  // 584, 586
};
struct stFollowMouseParams {  // 32
  uint16_t axis;              // 104: BOTH 0, X 1, Y 2, NONE 3
};
struct stZDepthParams {  // 36
  uint32_t depth;        // 72; the executor gets depth / 60000
};
struct stEventEnableParams {  // 37
  uint8_t enable;             // 72: 1 enable, 0 disable
  uint32_t mask;              // 76
};
struct stMoveToParams {  // 41
  double x, y, velocity;  // 72, 80, 88
  char reference[33];     // 96 char[32]
  char reserved[33];      // 128 char[32], carried, ignored
  int32_t reservedValue;  // 160, carried, ignored
};
struct stPhysicalResponseParams {  // 44
  int32_t moveType;                // 72
  int32_t massType;                // 76
  double eventMass;                // 80
  double collideMass;              // 88
  double collideVelocityMultiplier;  // 96
  double eventVelocityMultiplier;    // 104
};

union stActionParams {
  stChangeAnimationParams changeAnimation;
  stChangePathParams changePath;
  stStateParams state;
  stTransparencyParams transparency;
  stNameParams name;
  stCursorParams cursor;
  stCreateTimerParams createTimer;
  stCreateActorParams createActor;
  stAudioParams audio;
  stScriptParams script;
  stSetTextParams setText;
  stFollowMouseParams followMouse;
  stZDepthParams zDepth;
  stEventEnableParams eventEnable;
  stMoveToParams moveTo;
  stPhysicalResponseParams physicalResponse;
};

struct stAction {
  static constexpr int kStoredSize = 672;
  static constexpr int kFrameListSize = 10;
  // Execution types.
  static constexpr uint8_t kRunDeferred = 1;
  static constexpr uint8_t kRunAtOnce = 2;

  // Event kind -1, everything else as after Reset.
  stAction();
  // All fields zero, execution type "at once"; the event kind becomes 0.
  void Reset();

  // Reads one record at the stream's position (recordSize: the size the
  // Action header gives). From game-file version 17 on an LE16 stored size
  // comes first; when it is not 0 that many bytes are a compressed block of
  // the 672 bytes (codec by game-file version). Otherwise recordSize bytes
  // follow: fewer than 672 fill the first bytes, more are read up to 672
  // and the rest skipped. Old versions get their fix-ups. A size beyond the
  // bytes the stream has left is refused: the record stays reset, the
  // refusal is logged and the result is false (the stream can no longer be
  // trusted). A block that does not expand leaves the record reset, true.
  // refused (when given) is set when the record was refused either way;
  // expandedShort (when given) when its block expanded to fewer than 672
  // bytes (the record is kept, the rest zero, the codec said so).
  // A refusal names the table (tableName) the record belongs to.
  bool Load(tvkRWops* stream, int recordSize, bool* refused = nullptr, const char* tableName = "",
            bool* expandedShort = nullptr);
  // Decodes 672 stored bytes (no fix-ups); the native-only fields (link,
  // script, stamp) are left alone.
  void FromBytes(const unsigned char* bytes);
  // The fix-ups of records written by old versions of the authoring tool.
  void FixOldVersion(uint32_t gameFileVersion);

  int16_t actionKind = 0;   // 0
  char target[34] = {};     // 2 char[33]: "Event Actor", ..., a name or clone name
  uint8_t absolutePosition = 0;  // 34, kind 27 only
  uint8_t conditional = 0;       // 35: part of the block of the Conditional Action before it
  stEvent event;                 // 36-71
  stActionParams params;         // 72-591, by action kind
  stAction* next = nullptr;      // the next record of the same Action (load order)
  Script* script = nullptr;      // kind 33: the compiled script, resolved after loading
  int32_t createX = 0;           // 596, kind 27
  int32_t createY = 0;           // 600, kind 27
  uint8_t executionType = kRunAtOnce;  // 604
  uint8_t dropPending = 0;       // 605, deferred: empties the pending list first
  // 606 char[32]: deferred: the animation the frame list applies to (empty:
  // any); kind 42: clone name of the only sender whose events run it.
  char frameAnimation[33] = {};
  uint8_t frameCount = 0;              // 638, at most 10 used
  uint16_t frames[kFrameListSize] = {};  // 640
  uint32_t stamp = 0;                  // event stamp of the last run
};

// The display name of the record's action kind ("Play Music" / "Play Sound"
// by the music flag, "Event Enable" / "Event Disable" by the enable flag);
// "" for kinds without an action.
tvkString GetActionKindName(const stAction* record);

// A line describing the record's event: with actionFirst the head is the
// action kind name instead of the event name; withAction appends " -> " and
// the action kind name; nameOnly (without actionFirst) gives the head alone.
// A null record gives "".
tvkString GetEventDescription(const stAction* record, bool actionFirst, bool nameOnly,
                              bool withAction);

#endif
