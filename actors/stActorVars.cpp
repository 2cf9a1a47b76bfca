// stActorVars: fresh values, bounded names and the blocks' place in script
// memory.
#include "actors/stActorVars.h"

#include <cstring>

#include "platform/tvkLog.h"

namespace {
// Every actor's blocks share this size: the built-in part plus the game's
// own actor variables.
int blockSize = stActorVars::kBuiltInSize;
}  // namespace

void stActorVars::ResetToUnset() {
  memset(this, 0, sizeof(stActorVars));
  x = y = kUnsetPosition;
  r = g = b = 255.0;
  animindex = -1;
  angle = kUnsetAngle;
  textNumber = kUnsetTextNumber;
}

bool stActorVars::CopyBounded(char* field, size_t fieldSize, const char* text) {
  if (!text) text = "";
  size_t length = strnlen(text, fieldSize);
  if (length >= fieldSize) return false;
  memcpy(field, text, length + 1);
  return true;
}

bool stActorVars::NameFits(const char* text) {
  return !text || strnlen(text, kNameSize) < kNameSize;
}

bool stActorVars::CloneNameFits(const char* text) {
  return !text || strnlen(text, kCloneNameSize) < kCloneNameSize;
}

int stActorVars::BlockSize() { return blockSize; }

void stActorVars::SetBlockSize(int size) {
  // A block never shrinks below the built-in fields scripts rely on.
  blockSize = size < kBuiltInSize ? kBuiltInSize : size;
}

script_addr_t stActorVars::Allocate(int size) {
  if (size < kBuiltInSize) size = kBuiltInSize;
  script_addr_t address = script_memory().allocate_zeroed(uint32_t(size));
  if (!address)
    tvkLog(TVK_LOG_ERROR, "ACTOR", "no script memory left for a %d-byte actor variable block", size);
  return address;
}

void stActorVars::Release(script_addr_t address) {
  if (address) script_memory().free(address);
}

script_addr_t stActorVars::Resize(script_addr_t address, int oldSize, int newSize) {
  if (newSize < kBuiltInSize) newSize = kBuiltInSize;
  script_addr_t moved = script_memory().resize(address, uint32_t(newSize));
  if (!moved) {
    tvkLog(TVK_LOG_ERROR, "ACTOR", "no script memory left to grow an actor variable block to %d bytes", newSize);
    return 0;
  }
  if (newSize > oldSize) {
    unsigned char* bytes = static_cast<unsigned char*>(script_translate(moved, uint32_t(newSize)));
    if (bytes) memset(bytes + oldSize, 0, size_t(newSize - oldSize));
  }
  return moved;
}

stActorVars* stActorVars::At(script_addr_t address) {
  return static_cast<stActorVars*>(script_translate(address, kBuiltInSize));
}
