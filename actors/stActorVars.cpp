// stActorVars: fresh values, bounded names and the blocks' place in script
// memory.
#include "actors/stActorVars.h"

#include <cstring>
#include <deque>
#include <unordered_set>

#include "platform/tvkLog.h"

namespace {
// Every actor's blocks share this size: the built-in part plus the game's
// own actor variables.
int blockSize = stActorVars::kBuiltInSize;

// Blocks scripts were handed.
std::unordered_set<script_addr_t>& HandedOut() {
  static std::unordered_set<script_addr_t> blocks;
  return blocks;
}

// Blocks kept after their actor went, oldest first, and their bytes.
struct RetiredBlocks {
  std::deque<script_addr_t> blocks;
  uint64_t bytes = 0;
};
RetiredBlocks& Retired() {
  static RetiredBlocks retired;
  return retired;
}

void FreeOldestRetired() {
  RetiredBlocks& retired = Retired();
  script_addr_t oldest = retired.blocks.front();
  retired.blocks.pop_front();
  retired.bytes -= script_memory().block_size(oldest);
  script_memory().free(oldest);
}

// A game that makes and destroys actors for as long as it is played keeps
// only the most recent retired blocks: a stale pointer is read as the
// invalid actor for a while, never at the cost of memory without end. The
// newest block is always kept.
void KeepRetired(script_addr_t address) {
  RetiredBlocks& retired = Retired();
  retired.blocks.push_back(address);
  retired.bytes += script_memory().block_size(address);
  while (retired.bytes > stActorVars::kRetiredBytesKept && retired.blocks.size() > 1) FreeOldestRetired();
}

// Keeps a handed-out block as an invalid actor; false when the block was
// never handed out (the caller frees it).
bool RetireIfHandedOut(script_addr_t address) {
  if (HandedOut().erase(address) == 0) return false;
  uint32_t size = script_memory().block_size(address);
  unsigned char* bytes = static_cast<unsigned char*>(script_translate(address, size));
  if (bytes) {
    memset(bytes, 0, size);
    stActorVars* block = stActorVars::At(address);
    if (block) {
      block->SetName("invalid actor");
      block->cloneindex = -1;
    }
  }
  KeepRetired(address);
  return true;
}

// A handed-out block cannot move: its contents go to a new block and the
// old one is retired.
script_addr_t MoveHandedOut(script_addr_t address, int oldSize, int newSize) {
  script_addr_t moved = script_memory().allocate(uint32_t(newSize));
  if (!moved) return 0;
  void* to = script_translate(moved, uint32_t(newSize));
  const void* from = script_translate(address, uint32_t(oldSize < newSize ? oldSize : newSize));
  if (to && from) memcpy(to, from, size_t(oldSize < newSize ? oldSize : newSize));
  RetireIfHandedOut(address);
  return moved;
}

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
  if (address && !RetireIfHandedOut(address)) script_memory().free(address);
}

script_addr_t stActorVars::Resize(script_addr_t address, int oldSize, int newSize) {
  if (newSize < kBuiltInSize) newSize = kBuiltInSize;
  script_addr_t moved = IsHandedToScript(address) ? MoveHandedOut(address, oldSize, newSize)
                                                  : script_memory().resize(address, uint32_t(newSize));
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

void stActorVars::MarkHandedToScript(script_addr_t address) {
  if (address) HandedOut().insert(address);
}

bool stActorVars::IsHandedToScript(script_addr_t address) {
  return HandedOut().count(address) != 0;
}

void stActorVars::ReleaseRetiredBlocks() {
  while (!Retired().blocks.empty()) FreeOldestRetired();
  std::deque<script_addr_t>().swap(Retired().blocks);
}

int stActorVars::RetiredBlockCount() { return int(Retired().blocks.size()); }

stActorVars* stActorVars::At(script_addr_t address) {
  return static_cast<stActorVars*>(script_translate(address, kBuiltInSize));
}
