// stActorVars: the variables of one actor as scripts see them. Scripts read
// and write the block directly at fixed offsets, so its layout is a contract
// with the script side: 496 bytes of built-in fields (offsets checked below),
// followed by the game's own actor variables. Every block of every actor has
// the same size, the process-wide block size, which grows when the game
// declares its own actor variables.
//
// Blocks live in the interpreter's script memory (scripts hold their 32-bit
// addresses). Resizing a block may move it, so native code keeps the address
// and re-takes the pointer after every resize.
//
// Host types: 32-bit script fields are int32_t (long is 64-bit here).
#ifndef TVK_ACTORS_STACTORVARS_H
#define TVK_ACTORS_STACTORVARS_H

#include <cstddef>
#include <cstdint>

#include "interpreter/script_embedding.h"

struct stActorVars {
  // Field sizes with the terminating zero.
  enum {
    kTextSize = 256,       // MAX_SCRIPTTEXT
    kNameSize = 33,        // ACTOR_NAME
    kCloneNameSize = 42,   // CLONE_NAME
    kBuiltInSize = 496
  };

  // Usage flags of Fill and Apply: which fields the script names.
  enum {
    kUsesSize = 1,
    kUsesAngle = 2,
    kUsesDirectionalVelocity = 4,
    kUsesEverything = -1
  };

  double x;            // 0: position in parent coordinates
  double y;            // 8
  double xprevious;    // 16: x at the end of the previous frame
  double yprevious;    // 24
  double xscreen;      // 32: screen position
  double yscreen;      // 40
  double r;            // 48: colour multipliers 0..255
  double g;            // 56
  double b;            // 64
  double transp;       // 72: 0 opaque .. 1 invisible
  double pathxpos;     // 80: current frame on the x path
  double pathypos;     // 88
  double animpos;      // 96: current animation frame
  int32_t animindex;   // 104: index of the current animation, -1 none
  int32_t nframes;     // 108
  double angle;        // 112: direction of motion, degrees
  double xvelocity;    // 120
  double yvelocity;    // 128
  double directional_velocity;  // 136: speed along angle
  int32_t width;       // 144
  int32_t height;      // 148
  double textNumber;   // 152: the text read as a number
  char text[kTextSize];            // 160
  char name[kNameSize];            // 416, read-only to scripts
  char clonename[kCloneNameSize];  // 449, read-only to scripts
  // one byte of padding at 491
  int32_t cloneindex;  // 492, read-only to scripts

  // Values that mean "not set" in a fresh block.
  static constexpr double kUnsetPosition = 2147483647.0;
  static constexpr double kUnsetAngle = -1.12345;
  static constexpr double kUnsetTextNumber = 1e-10;

  // Zeroes the built-in part and writes the "not set" values: x and y
  // kUnsetPosition, r, g, b 255, animindex -1, angle kUnsetAngle,
  // textNumber kUnsetTextNumber.
  void ResetToUnset();

  // Copies text into a fixed field of fieldSize bytes (zero included).
  // False, and the field left as it was, when it does not fit.
  static bool CopyBounded(char* field, size_t fieldSize, const char* text);
  bool SetName(const char* text) { return CopyBounded(name, kNameSize, text); }
  bool SetCloneName(const char* text) {
    return CopyBounded(clonename, kCloneNameSize, text);
  }
  // Whether a name (or clone name) fits its field.
  static bool NameFits(const char* text);
  static bool CloneNameFits(const char* text);

  // The process-wide block size (initially kBuiltInSize).
  static int BlockSize();
  static void SetBlockSize(int size);

  // A zeroed block of size bytes in script memory; 0 when script memory is
  // full. Release gives it back (0 is ignored).
  static script_addr_t Allocate(int size);
  static void Release(script_addr_t address);
  // Moves a block to a new size keeping its first bytes; the added bytes are
  // zero. 0 (and the old block kept) when there is no room.
  static script_addr_t Resize(script_addr_t address, int oldSize, int newSize);
  // The native view of a block; null for an address that is not a block of
  // at least the built-in size.
  static stActorVars* At(script_addr_t address);

  // Blocks handed to scripts as Actor pointers. A script may keep such a
  // pointer after the actor is gone, so a marked block is not freed under
  // it at once: Release and Resize retire it instead, its bytes rewritten to
  // read as the invalid actor (zeroes, name "invalid actor", cloneindex -1).
  // The retired blocks are bounded: once they hold more than
  // kRetiredBytesKept, the oldest are freed (the newest is always kept), so
  // a game making and destroying actors all along runs in flat memory. The
  // rest are freed when the game is cleared (ReleaseRetiredBlocks).
  static constexpr uint64_t kRetiredBytesKept = 1u << 20;
  static void MarkHandedToScript(script_addr_t address);
  static bool IsHandedToScript(script_addr_t address);
  static void ReleaseRetiredBlocks();
  static int RetiredBlockCount();
};

static_assert(offsetof(stActorVars, x) == 0, "block layout");
static_assert(offsetof(stActorVars, animpos) == 96, "block layout");
static_assert(offsetof(stActorVars, animindex) == 104, "block layout");
static_assert(offsetof(stActorVars, nframes) == 108, "block layout");
static_assert(offsetof(stActorVars, angle) == 112, "block layout");
static_assert(offsetof(stActorVars, directional_velocity) == 136, "block layout");
static_assert(offsetof(stActorVars, width) == 144, "block layout");
static_assert(offsetof(stActorVars, textNumber) == 152, "block layout");
static_assert(offsetof(stActorVars, text) == 160, "block layout");
static_assert(offsetof(stActorVars, name) == 416, "block layout");
static_assert(offsetof(stActorVars, clonename) == 449, "block layout");
static_assert(offsetof(stActorVars, cloneindex) == 492, "block layout");
static_assert(sizeof(stActorVars) == stActorVars::kBuiltInSize, "block layout");

#endif
