// Decoding and copying of the event descriptor by event kind.
#include "actors/stEvent.h"

#include <cstring>

#include "actors/ActionKinds.h"
#include "actors/RecordBytes.h"

namespace {

// Which fields a kind carries.
enum class EventShape { kNone, kName, kCollision, kKey, kMouse, kThreeWords };

// Sorts a kind into the group of fields it stores. Both operator= and FromBytes switch on this, so
// moving a kind here changes what both of them copy and decode. Kinds not listed map to kNone and
// carry only the kind.
EventShape ShapeOf(int32_t kind) {
  switch (kind) {
    case kEventAnimationFinish:
    case kEventPathFinish:
    case kEventTimer:
    case kEventActivationEvent:
    case kEventCollisionFinish:
      return EventShape::kName;
    case kEventCollision:
      return EventShape::kCollision;
    case kEventKeyDown:
    case kEventKeyUp:
      return EventShape::kKey;
    case kEventMouseEnter:
    case kEventMouseLeave:
    case 5:
    case kEventMouseButtonDown:
    case kEventMouseButtonUp:
      return EventShape::kMouse;
    case 13:
      return EventShape::kThreeWords;
    default:
      return EventShape::kNone;
  }
}

// Offsets within the 36 stored bytes.
constexpr int kNameAt = 4;
constexpr int kSideAt = 34;
constexpr int kOnceAt = 35;
constexpr int kKeyCodeAt = 4;
constexpr int kNoRepeatAt = 8;
// The key list holds twelve 16-bit entries starting at byte 10, so it ends at byte 10 + 24 = 34,
// inside the 36 stored bytes.
constexpr int kKeyListAt = 10;
constexpr int kButtonAt = 12;
constexpr int kDragAt = 13;

}  // namespace

// Self-assignment returns at once. Otherwise only the source kind's fields are written, and every
// other field of *this keeps its earlier value.
stEvent& stEvent::operator=(const stEvent& other) {
  if (this == &other) return *this;
  kind = other.kind;
  switch (ShapeOf(kind)) {
    case EventShape::kName:
      memcpy(name, other.name, sizeof name);
      break;
    case EventShape::kCollision:
      memcpy(name, other.name, sizeof name);
      side = other.side;
      oncePerContact = other.oncePerContact;
      break;
    case EventShape::kKey:
      keyCode = other.keyCode;
      noRepeat = other.noRepeat;
      memcpy(keys, other.keys, sizeof keys);
      break;
    // Mouse kinds copy words[0] and words[1] only; words[2] is left as it was.
    case EventShape::kMouse:
      words[0] = other.words[0];
      words[1] = other.words[1];
      button = other.button;
      drag = other.drag;
      break;
    case EventShape::kThreeWords:
      memcpy(words, other.words, sizeof words);
      break;
    case EventShape::kNone:
      break;
  }
  return *this;
}

// Sets kind to 0, unlike the -1 that construction gives.
void stEvent::Clear() {
  kind = 0;
  memset(name, 0, sizeof name);
  side = oncePerContact = 0;
  keyCode = 0;
  noRepeat = 0;
  memset(keys, 0, sizeof keys);
  memset(words, 0, sizeof words);
  button = drag = 0;
}

void stEvent::FromBytes(const unsigned char* bytes) {
  using namespace record_bytes;
  // Clearing first is what leaves every field outside the decoded shape at zero.
  Clear();
  kind = int32_t(LE32(bytes));
  switch (ShapeOf(kind)) {
    case EventShape::kName:
      Text(name, bytes + kNameAt, kNameLength);
      break;
    case EventShape::kCollision:
      // The collision name is read with a shorter limit than other names, next to the side and
      // once bytes at 34 and 35.
      Text(name, bytes + kNameAt, kCollisionNameLength);
      side = bytes[kSideAt];
      oncePerContact = bytes[kOnceAt];
      break;
    case EventShape::kKey:
      keyCode = int32_t(LE32(bytes + kKeyCodeAt));
      noRepeat = bytes[kNoRepeatAt];
      // Entry i is read little-endian at byte 10 + 2i; for example, i = 11 reads bytes 32 and 33.
      for (int i = 0; i < kKeyListSize; ++i) keys[i] = LE16(bytes + kKeyListAt + 2 * i);
      break;
    case EventShape::kMouse:
      words[0] = int32_t(LE32(bytes + 4));
      words[1] = int32_t(LE32(bytes + 8));
      button = bytes[kButtonAt];
      drag = bytes[kDragAt];
      break;
    case EventShape::kThreeWords:
      // Reads three words from bytes 4, 8 and 12, ending at byte 15.
      for (int i = 0; i < 3; ++i) words[i] = int32_t(LE32(bytes + 4 + 4 * i));
      break;
    case EventShape::kNone:
      break;
  }
}
