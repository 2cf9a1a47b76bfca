// Fuzz target: path and sequence records read from fuzzed bytes, then
// evaluated and stepped at frames the input picks. Byte 0 picks the reading
// settings: bit 0 stored-string names (else zero-terminated), bit 1 a game
// file above version 7 (sequences then carry a rate). Bytes 1-4 seed the
// frames and the steps. The rest is a path record, then a sequence record;
// whatever follows them is tried as a frame-list text.
//
// What must hold: every position and angle is a number, before and after the
// path is edited; re-timed keys stay strictly increasing; a stepped index
// stays inside the frame list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/Path.h"
#include "actors/Sequence.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"
#include "platform/tvkLog.h"

namespace {

struct Frames {
  uint32_t state;
  int Next() {
    state = state * 1664525u + 1013904223u;
    switch (state >> 29) {
      case 0: return int(state >> 8) - (1 << 23);  // anywhere, also far out
      case 1: return -1;
      default: return int((state >> 8) % 70000u);  // around the u16 frames
    }
  }
};

void CheckPath(const Path& path, Frames& frames) {
  const int extremes[] = {INT32_MIN, -1, 0, 1, path.GetFrameCount(), 0xFFFF, INT32_MAX};
  for (int i = 0; i < 64 + 7; ++i) {
    int frame = i < 7 ? extremes[i] : frames.Next();
    double values[Envelope::kMaxChannels] = {0.0, 0.0};
    path.EvaluateAtFrame(values, frame);
    fuzz::check(std::isfinite(values[0]) && std::isfinite(values[1]));
    int x = 0, y = 0;
    path.GetXY(frame, &x, &y);
    double angle = path.GetAngle(frame);
    fuzz::check(angle >= 0.0 && angle <= 360.0);
  }
  const double odd[] = {NAN, INFINITY, -INFINITY, -1e300, 1e300, 0.5, 65535.5};
  for (double frame : odd) {
    double values[Envelope::kMaxChannels] = {0.0, 0.0};
    path.Evaluate(values, frame);
    fuzz::check(std::isfinite(values[0]) && std::isfinite(values[1]));
  }
}

void CheckSpacing(Path& path) {
  int count = path.GetKeyCount();
  // The walk costs frames x keys; keep each input quick.
  if (count < 3 || path.GetFrameCount() > 4096 || count > 128) return;
  std::vector<int> before;
  for (int i = 0; i < count; ++i) before.push_back(path.GetKeyFrame(i));
  path.SpaceKeysByDistance();
  fuzz::check(path.GetKeyFrame(0) == before.front() && path.GetKeyFrame(count - 1) == before.back());
  // A path without length, or without room for distinct frames, is left as
  // it is; keys that move end strictly increasing.
  bool moved = false;
  for (int i = 0; i < count; ++i) moved = moved || path.GetKeyFrame(i) != before[size_t(i)];
  if (!moved) return;
  for (int i = 1; i < count; ++i) fuzz::check(path.GetKeyFrame(i - 1) < path.GetKeyFrame(i));
}

// Editing as the path tools do: keys set, moved, made straight or removed at
// frames the input picks; the curve must stay a number everywhere.
void EditPath(Path& path, Frames& picks) {
  for (int i = 0; i < 16; ++i) {
    uint32_t pick = uint32_t(picks.Next());
    int frame = int(pick % 300u) - 10;
    int key = int(pick >> 9 & 15);
    switch (pick >> 13 & 3) {
      case 0: path.SetKeyValue(double(int(pick >> 16) - 32768), frame, int(pick >> 30 & 1),
                               (pick & 7) * 0.25 - 1.0, 0.0, 0.5); break;
      case 1: path.RemoveKey(key); break;
      case 2: path.SetKeyLinear(key, uint8_t(pick)); break;
      default: path.SetKeyPosition(key, int(pick >> 8) - 100000, int(pick >> 12)); break;
    }
  }
  fuzz::check(path.GetKeyCount() <= Envelope::kMaxKeys);
}

void CheckSequence(Sequence& sequence, Frames& steps) {
  int count = sequence.GetFrameCount();
  for (int i = 0; i < 64; ++i) {
    uint32_t pick = uint32_t(steps.Next());
    int before = sequence.GetCurrentIndex();
    int index = -2;
    sequence.NextFrame(pick & 1, &index, uint16_t(pick >> 1 & 63));
    if (count == 0) fuzz::check(index == before);
    else fuzz::check(index >= 0 && index < count);
    sequence.GetFrame(int(pick));
  }
}

void CheckFramesText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // up to the first zero byte
  Sequence sequence(Sequence::kFrameList);
  sequence.SetFramesText(text.c_str(), 0);
  Sequence::IsValidFramesText(text.c_str(), 40, -1);
  // The text form comes back as the same list.
  tvkString written = sequence.GetFramesText();
  Sequence again(Sequence::kFrameList);
  again.SetFramesText(written.GetCharBuf(), 0);
  fuzz::check(again.GetFrameCount() == sequence.GetFrameCount());
  for (int i = 0; i < sequence.GetFrameCount(); ++i)
    fuzz::check(again.GetFrame(i) == sequence.GetFrame(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (tvkLogSetShownLevel(TVK_LOG_ERROR), true);
  (void)quiet;
  fuzz::Reader input{data, size};
  uint32_t settings = input.take(1);
  Frames frames{input.take(4)};
  bool stored = settings & 1;
  uint32_t gameVersion = (settings & 2) ? 40 : 7;
  SetGameFileVersion(stored ? 40 : 0);
  SetStringsScrambled(stored);
  SetStreamStringPrefixed(stored);

  tvkRWops* stream = tvkRWFromConstMem(input.data, int(input.size));
  if (!stream) return 0;
  Path path;
  path.Load(stream);
  CheckPath(path, frames);
  CheckSpacing(path);
  CheckPath(path, frames);
  EditPath(path, frames);
  CheckPath(path, frames);

  Sequence sequence(Sequence::kFrameList);
  sequence.Load(stream, gameVersion);
  CheckSequence(sequence, frames);

  int used = tvkRWtell(stream);
  tvkRWclose(stream);
  if (used >= 0 && size_t(used) <= input.size) CheckFramesText(input.data + used, input.size - size_t(used));
  return 0;
}
