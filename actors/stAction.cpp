// Action records: reading the stored form, old-version fix-ups, descriptions.
#include "actors/stAction.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "actors/ActionGameLink.h"
#include "actors/RecordBytes.h"
#include "foundation/Compression.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

// Stored byte offsets inside the 672-byte record; the target text starts at 2 and spans 33 bytes,
// so its last byte is the same byte as kAbsoluteAt (34).
constexpr int kTargetAt = 2;
constexpr int kTargetSize = 33;
constexpr int kAbsoluteAt = 34;
constexpr int kConditionalAt = 35;
constexpr int kEventAt = 36;
constexpr int kCreateXAt = 596;
constexpr int kCreateYAt = 600;
constexpr int kExecutionTypeAt = 604;
constexpr int kDropPendingAt = 605;
constexpr int kFrameAnimationAt = 606;
constexpr int kFrameCountAt = 638;
constexpr int kFramesAt = 640;

// Game-file versions that change the stored form.
constexpr uint32_t kLastUncompressedVersion = 16;
// Records written with a game-file version up to and including 32 carry one key code, and up to 47
// a timer interval that is kept to 16 bits; FixOldVersion compares against these.
constexpr uint32_t kLastSingleKeyVersion = 32;
constexpr uint32_t kLastShortIntervalVersion = 47;

// Decodes the parameter block of the record's action kind.
void DecodeParams(stActionParams& p, int kind, const unsigned char* b) {
  using namespace record_bytes;
  // Only the kinds listed decode anything; any other kind leaves params as FromBytes zeroed it.
  // Text lengths are stored field sizes, one less than the native arrays, so each copy keeps room
  // for its zero.
  switch (kind) {
    case kActionChangeAnimation:
    case kActionChangeAnimationDirection:
      Text(p.changeAnimation.name, b + 72, 32);
      p.changeAnimation.state = LE16(b + 104);
      break;
    case kActionChangePath:
      Text(p.changePath.name, b + 72, 32);
      p.changePath.axis = LE16(b + 104);
      break;
    case kActionCollisionState:
    case kActionVisibilityState:
      p.state.state = b[72];
      break;
    case kActionChangeTransparency:
      p.transparency.transparency = Double(b + 80);
      break;
    case kActionChangeParent:
    case kActionDestroyTimer:
    case kActionDestroyActor:
      Text(p.name.name, b + 72, 32);
      break;
    case kActionChangeCursor:
      // The image name runs from 72 up to the frame counts: 328 - 72 = 256 stored bytes into a
      // 257-byte field.
      Text(p.cursor.imageName, b + 72, 328 - 72);
      p.cursor.framesAcross = LE16(b + 328);
      p.cursor.framesDown = LE16(b + 330);
      p.cursor.hotSpotX = LE16(b + 332);
      p.cursor.hotSpotY = LE16(b + 334);
      break;
    case kActionCreateTimer:
      Text(p.createTimer.name, b + 72, 32);
      p.createTimer.interval = LE32(b + 104);
      break;
    case kActionCreateActor:
      Text(p.createActor.actorName, b + 72, 32);
      Text(p.createActor.animationName, b + 104, 32);
      Text(p.createActor.parentName, b + 136, 32);
      Text(p.createActor.pathName, b + 168, 32);
      break;
    case kActionPlayAudio:
      p.audio.music = b[72];
      // The file name starts one byte after the music flag: 330 - 73 = 257 bytes into a 258-byte
      // field.
      Text(p.audio.fileName, b + 73, 330 - 73);
      p.audio.volume = LE16(b + 330);
      p.audio.loops = LE16(b + 332);
      p.audio.priority = b[334];
      // Pan is read unsigned and reinterpreted as signed, so 0xFFFF becomes -1.
      p.audio.pan = int16_t(LE16(b + 336));
      break;
    case kActionFollowMouse:
      p.followMouse.axis = LE16(b + 104);
      break;
    case kActionScriptEditor:
    case kActionConditionalAction:
      // The script name fills the rest of the parameter block: 592 - 72 = 520 bytes.
      Text(p.script.name, b + 72, 592 - 72);
      break;
    case kActionSetText:
      Text(p.setText.text, b + 72, 256);
      Text(p.setText.fontName, b + 328, 256);
      p.setText.fontParam1 = LE16(b + 584);
      p.setText.fontParam2 = LE16(b + 586);
      break;
    case kActionChangeZDepth:
      p.zDepth.depth = LE32(b + 72);
      break;
    case kActionEventEnable:
      p.eventEnable.enable = b[72];
      p.eventEnable.mask = LE32(b + 76);
      break;
    case kActionMoveTo:
      p.moveTo.x = Double(b + 72);
      p.moveTo.y = Double(b + 80);
      p.moveTo.velocity = Double(b + 88);
      Text(p.moveTo.reference, b + 96, 32);
      Text(p.moveTo.reserved, b + 128, 32);
      p.moveTo.reservedValue = int32_t(LE32(b + 160));
      break;
    case kActionPhysicalResponse:
      p.physicalResponse.moveType = int32_t(LE32(b + 72));
      p.physicalResponse.massType = int32_t(LE32(b + 76));
      p.physicalResponse.eventMass = Double(b + 80);
      p.physicalResponse.collideMass = Double(b + 88);
      p.physicalResponse.collideVelocityMultiplier = Double(b + 96);
      p.physicalResponse.eventVelocityMultiplier = Double(b + 104);
      break;
    default:
      break;
  }
}

// Reads up to count bytes into buffer; the bytes read stay when the stream
// ends early.
void ReadAvailable(tvkRWops* stream, unsigned char* buffer, int count) {
  // A count of zero or less reads nothing, so a zero record size leaves the buffer as given.
  if (count > 0) StreamReadExact(stream, buffer, 1, count);
}

// Whether count bytes can follow; streams that cannot tell are trusted.
bool FitsInStream(tvkRWops* stream, int64_t count) {
  // A negative answer means the stream cannot tell how much is left, and any count passes; with
  // 100 bytes left, a count of 100 fits and 101 does not.
  int64_t left = StreamBytesLeft(stream);
  return left < 0 || count <= left;
}

}  // namespace

stAction::stAction() {
  // Reset clears the event, which leaves its kind at 0; a fresh record then marks it -1 so it
  // differs from a reset one.
  Reset();
  event.kind = -1;
}

void stAction::Reset() {
  actionKind = 0;
  memset(target, 0, sizeof target);
  absolutePosition = 0;
  conditional = 0;
  event.Clear();
  memset(&params, 0, sizeof params);
  next = nullptr;
  script = nullptr;
  createX = createY = 0;
  executionType = kRunAtOnce;
  dropPending = 0;
  memset(frameAnimation, 0, sizeof frameAnimation);
  frameCount = 0;
  memset(frames, 0, sizeof frames);
  stamp = 0;
}

void stAction::FromBytes(const unsigned char* b) {
  using namespace record_bytes;
  // The kind is read unsigned and kept as a signed 16-bit value.
  actionKind = int16_t(LE16(b));
  Text(target, b + kTargetAt, kTargetSize);
  conditional = b[kConditionalAt];
  event.FromBytes(b + kEventAt);
  memset(&params, 0, sizeof params);
  DecodeParams(params, actionKind, b);
  absolutePosition = 0;
  createX = createY = 0;
  if (actionKind == kActionCreateActor) {
    // Create Actor does not read the target: its last byte is the flag.
    absolutePosition = b[kAbsoluteAt];
    // 34 - 2 = 32 is the last byte of the 33-byte target text, so the flag byte is cut from the
    // name that Text copied.
    target[kAbsoluteAt - kTargetAt] = 0;
    createX = int32_t(LE32(b + kCreateXAt));
    createY = int32_t(LE32(b + kCreateYAt));
  }
  executionType = b[kExecutionTypeAt];
  dropPending = b[kDropPendingAt];
  Text(frameAnimation, b + kFrameAnimationAt, 32);
  frameCount = b[kFrameCountAt];
  // Ten LE16 values at 640, 642, ... 658; all ten are decoded whatever frameCount says.
  for (int i = 0; i < kFrameListSize; ++i) frames[i] = LE16(b + kFramesAt + 2 * i);
}

void stAction::FixOldVersion(uint32_t version) {
  if (version <= kLastSingleKeyVersion && event.kind == kEventKeyDown) {
    // Records of version 32 or older hold the key only in keyCode, so it is copied into the first
    // slot of the key list.
    event.keys[0] = uint16_t(event.keyCode);
  }
  if (version <= kLastShortIntervalVersion && actionKind == kActionCreateTimer) {
    // For version 47 or older the upper half is dropped: a stored 0x00011388 becomes 0x1388, 5000
    // ms.
    params.createTimer.interval &= 0xFFFFu;
  }
}

bool stAction::Load(tvkRWops* stream, int recordSize, bool* refused, const char* tableName, bool* expandedShort) {
  // A null table name is treated as empty, so the log lines always have a string to print.
  if (!tableName) tableName = "";
  Reset();
  bool unused = false, unusedShort = false;
  // Local flags stand in for absent outputs so the writes below need no checks.
  if (!refused) refused = &unused;
  if (!expandedShort) expandedShort = &unusedShort;
  *refused = true;
  *expandedShort = false;
  // Zeroed, so a short read or a short expansion leaves the missing bytes zero.
  unsigned char bytes[kStoredSize] = {};
  uint32_t version = GetGameFileVersion();
  bool compressed = false;
  // From version 17 on every record begins with an LE16 stored size; a size of 0 means the
  // uncompressed form follows.
  if (version > kLastUncompressedVersion) {
    uint16_t storedSize = StreamReadLE16(stream);
    if (storedSize != 0) {
      compressed = true;
      // Refused before reading: the stream stays just past the size prefix and false tells the
      // caller to stop reading this stream.
      if (!FitsInStream(stream, storedSize)) {
        tvkLog(TVK_LOG_WARNING, "ACTION",
               "action record of \"%s\" refused: compressed size %u runs past the end of the data", tableName,
               unsigned(storedSize));
        return false;
      }
      std::vector<unsigned char> packed(storedSize);
      ReadAvailable(stream, packed.data(), storedSize);
      Compression codec;
      if (!codec.Decompress(packed.data(), storedSize, bytes, kStoredSize, true)) {
        tvkLog(TVK_LOG_WARNING, "ACTION",
               "action record of \"%s\" refused: its %u compressed bytes do not expand to a record", tableName,
               unsigned(storedSize));
        // The packed bytes were already consumed, so the stream is at the next record; the record
        // stays reset and refused stays true, but the result is true so loading can go on.
        return true;
      }
      *expandedShort = codec.ExpandedShort();
    }
  }
  if (!compressed) {
    // A negative size cannot be read or skipped and is refused like one that runs past the end.
    if (recordSize < 0 || !FitsInStream(stream, recordSize)) {
      tvkLog(TVK_LOG_WARNING, "ACTION",
             "action record of \"%s\" refused: record size %d runs past the end of the data", tableName, recordSize);
      return false;
    }
    // A record of 600 bytes fills bytes 0-599 and leaves 600-671 zero; one of 700 reads 672 bytes
    // and the seek passes over the other 28.
    int held = recordSize < kStoredSize ? recordSize : kStoredSize;
    ReadAvailable(stream, bytes, held);
    // A longer record from a newer writer: the bytes this struct does not
    // know are passed over.
    if (recordSize > held) tvkRWseek(stream, recordSize - held, SEEK_CUR);
  }
  // Decoding happens only after the raw bytes are complete, whichever path filled them.
  FromBytes(bytes);
  next = nullptr;
  script = nullptr;
  stamp = 0;
  // Fix-ups run on the decoded fields, so they must follow FromBytes.
  FixOldVersion(version);
  *refused = false;
  return true;
}

tvkString GetActionKindName(const stAction* record) {
  // A null record gives an empty name rather than failing.
  if (!record) return tvkString("");
  if (record->actionKind == kActionPlayAudio) {
    return tvkString(record->params.audio.music ? "Play Music" : "Play Sound");
  }
  if (record->actionKind == kActionEventEnable) {
    return tvkString(record->params.eventEnable.enable ? "Event Enable" : "Event Disable");
  }
  // Kinds the table does not name give an empty string.
  const char* name = ActionKindTableName(record->actionKind);
  return tvkString(name ? name : "");
}

namespace {

// Side codes 1 to 6 are named; 0 and every other value read as any side.
const char* SideText(uint8_t side) {
  switch (side) {
    case 1:
      return "Top Side";
    case 2:
      return "Bottom Side";
    case 3:
      return "Left Side";
    case 4:
      return "Right Side";
    case 5:
      return "Top or Bottom Side";
    case 6:
      return "Left or Right Side";
    default:
      return "Any Side";
  }
}

// Unknown button codes give an empty text, so the description shows empty parentheses.
const char* ButtonText(uint8_t button) {
  switch (button) {
    case 1:
      return "Left";
    case 2:
      return "Middle";
    case 3:
      return "Right";
    default:
      return "";
  }
}

// snprintf cuts the line at 511 characters; the third argument defaults to empty for formats with
// two %s.
tvkString Formatted(const char* format, const char* a, const char* b, const char* c = "") {
  char line[512];
  snprintf(line, sizeof line, format, a, b, c);
  return tvkString(line);
}

// The event part of a description, with head as its first words.
tvkString EventDetail(const stAction* record, tvkString& head) {
  const stEvent& event = record->event;
  const char* h = head.GetCharBuf();
  switch (event.kind) {
    case kEventDrawActor:
    case kEventMouseEnter:
    case kEventMouseLeave:
    case kEventCreateActor:
    case kEventDestroyActor:
    case kEventOutOfVision:
    case kEventMoveFinish:
      return head;
    case kEventAnimationFinish:
    case kEventPathFinish:
    case kEventTimer:
    case kEventActivationEvent:
    case kEventCollisionFinish:
      return Formatted("%s (%s)", h, event.name);
    case kEventCollision:
      return Formatted("%s (%s of %s)", h, SideText(event.side), event.name);
    case kEventKeyDown:
    case kEventKeyUp:
      return Formatted("%s (%s)", h, ActionKeyName(event.keyCode));
    case kEventMouseButtonDown:
    case kEventMouseButtonUp:
      return Formatted("%s (%s)", h, ButtonText(event.button));
    default:
      return tvkString("");
  }
}

}  // namespace

// withAction wins over nameOnly; nameOnly matters only without actionFirst, so with actionFirst
// and neither flag the detail is returned.
tvkString GetEventDescription(const stAction* record, bool actionFirst, bool nameOnly,
                              bool withAction) {
  if (!record) return tvkString("");
  tvkString actionName = GetActionKindName(record);
  const char* eventName = EventKindName(record->event.kind);
  // A missing event name gives an empty head instead of a null pointer.
  tvkString head = actionFirst ? actionName : tvkString(eventName ? eventName : "");
  tvkString detail = EventDetail(record, head);
  // With an event kind EventDetail does not know, the detail is empty and the line is just " -> "
  // and the action name.
  if (withAction) return detail + " -> " + actionName;
  if (nameOnly && !actionFirst) return head;
  return detail;
}
