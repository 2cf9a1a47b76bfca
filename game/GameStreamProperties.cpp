// The game properties at the end of the game stream.
#include "actors/Axis.h"
#include "foundation/GameStreamReader.h"
#include "game/GameControl.h"
#include "game/GameStreamFormat.h"
#include "game/KeyCodes.h"
#include "platform/tvkLog.h"

namespace {

// The name every read of the block hands to the reader.
constexpr const char* kField = "game properties";

void ReadKeyMap(GameStreamReader& in, GameControl& game) {
  // Count16 is given 4, the bytes each key and mapped pair takes.
  uint32_t count = in.Count16("key map", 4);
  bool refusedOne = false;
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    uint16_t key = in.LE16("key map");
    uint16_t mapped = in.LE16("key map");
    // A failed read stops the map before a half-read pair is stored.
    if (!in.Ok()) return;
    // Out-of-range pairs are skipped, but only the first is logged, so one bad map gives one
    // warning.
    if (key >= kKeyCodeCount || mapped >= kKeyCodeCount) {
      if (!refusedOne)
        tvkLog(TVK_LOG_WARNING, "LOAD", "the key map names key code %u, which no key has; entry left out",
               unsigned(key >= kKeyCodeCount ? key : mapped));
      refusedOne = true;
      continue;
    }
    // Removing first lets a key listed twice keep its last mapping.
    game.deviceKeyMap.Remove(SDLKey(key));
    game.deviceKeyMap.Add(SDLKey(key), SDLKey(mapped));
  }
}

void ReadGrid(GameStreamReader& in, stGameProperties* out) {
  out->gridShown = in.U8(kField);
  out->gridSnap = in.U8(kField);
  out->gridWidth = in.LE16(kField);
  out->gridHeight = in.LE16(kField);
}

// Old streams carry no key map, Axis values or screen flags: those keep their defaults, and
// background and margin are set to zero.
void ReadOldTail(GameStreamReader& in, uint32_t version, stGameProperties* out) {
  ReadGrid(in, out);
  if (version >= 5) {
    out->text1 = in.StoredString(kField);
    out->text2 = in.StoredString(kField);
  }
  // A byte read and dropped.
  in.U8(kField);
  out->background = 0;
  out->viewMargin = 0;
}

// Fields are read in stream order, and a field older versions lack keeps its default, so a
// version-20 stream leaves escQuits at 1.
void ReadCurrentTail(GameStreamReader& in, uint32_t version, stGameProperties* out, GameControl& game) {
  if (version >= 27) out->suspendOnFocusLoss = in.U8(kField);
  if (version >= 36) out->escQuits = in.U8(kField);
  if (version >= 18) ReadKeyMap(in, game);
  ReadGrid(in, out);
  // A 32-bit value from version 47 on, read and dropped, as are the 16 bytes at the end from
  // version 35.
  if (version >= 47) in.LE32(kField);
  if (version >= 25) {
    out->axisValue1 = int32_t(in.LE32(kField));
    out->axisValue2 = int32_t(in.LE32(kField));
    out->background = in.LE32(kField);
  }
  if (version >= 28) out->viewMargin = int32_t(in.LE32(kField));
  if (version >= 29) out->screenFlag = in.U8(kField);
  if (version >= 42) out->motionCompensation = in.U8(kField);
  if (version >= 32) out->thirdScreenFlag = in.U8(kField);
  out->text1 = in.StoredString(kField);
  out->text2 = in.StoredString(kField);
  if (version >= 35) in.Skip(16, kField);
}

}  // namespace

void ReadGameProperties(GameStreamReader& in, uint32_t version, stGameProperties* out, GameControl& game) {
  out->width = in.LE16(kField);
  out->height = in.LE16(kField);
  out->fullScreen = in.U8(kField);
  out->frameRate = in.LE16(kField);
  out->audioRate = in.LE16(kField);
  out->stereo = in.U8(kField);
  out->mixingChannels = in.LE16(kField);
  out->unusedByte = in.U8(kField);
  // Version 8 and below use the old layout.
  if (version <= kLastOldGameVersion)
    ReadOldTail(in, version, out);
  else
    ReadCurrentTail(in, version, out, game);
}

void ApplyGameProperties(const stGameProperties& p, bool appending, GameControl& game) {
  game.screenFlag = p.screenFlag;
  game.motionCompensation = p.motionCompensation;
  game.thirdScreenFlag = p.thirdScreenFlag;
  // An appended game changes only the screen flags set above.
  if (appending) return;
  if (Axis* axis = game.axis) {
    axis->gridShown = p.gridShown;
    axis->gridSnap = p.gridSnap;
    axis->gridWidth = p.gridWidth;
    axis->gridHeight = p.gridHeight;
    axis->extraValue1 = p.axisValue1;
    axis->extraValue2 = p.axisValue2;
  }
  KrColor background;
  background.FromU32(p.background);
  // The stored alpha is ignored: the background is always opaque.
  background.alpha = 255;
  game.SetGameProperties(p.width, p.height, p.frameRate, p.fullScreen, p.audioRate, p.stereo, p.mixingChannels,
                         p.unusedByte, p.text1, p.text2, 0, background, p.suspendOnFocusLoss, p.viewMargin,
                         p.escQuits);
}
