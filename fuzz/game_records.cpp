// Fuzz target: the small records of the game stream, cursor records and
// animation definitions. Byte 0 picks the reading settings: bits 0-1 the
// game-file version (7, 8, 20 or 30: old and current string layouts, with and
// without the frame rate), bit 2 the scrambled flag, bit 3 the record. The
// rest is a run of such records, read until one is cut off. An animation
// definition that was read whole is written again and read back from the
// copy: it must give the same definition.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/stCursor.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"
#include "sprite/KrAction.h"

namespace {

// The last-character rule shortens a stored text that ends in a zero
// character, so such a name is not expected to survive a second reading.
bool EndsInZero(const tvkString& text) {
  return text.length > 0 && text.GetCharAt(text.length - 1) == 0;
}

// The same characters (an empty text with a buffer and one without compare
// unequal as strings, yet read back the same).
bool SameText(const tvkString& a, const tvkString& b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i)
    if (a.GetCharAt(i) != b.GetCharAt(i)) return false;
  return true;
}

void CheckRoundTrip(const KrAction& read) {
  std::vector<uint8_t> copy(64 + 4 * size_t(read.Name().length + read.SecondName().length));
  tvkRWops* out = tvkRWFromMem(copy.data(), int(copy.size()));
  if (!out) return;
  read.WriteDefinition(out);
  tvkRWclose(out);

  // The copy is in the current layout, scrambled, with its frame rate.
  const uint32_t savedVersion = GetGameFileVersion();
  const bool savedScrambled = AreStringsScrambled();
  SetGameFileVersion(30);
  SetStringsScrambled(true);
  tvkRWops* in = tvkRWFromConstMem(copy.data(), int(copy.size()));
  KrAction again;
  fuzz::check(in && again.ReadDefinition(in, 30));
  tvkRWclose(in);
  SetGameFileVersion(savedVersion);
  SetStringsScrambled(savedScrambled);

  fuzz::check(again.FramesH() == read.FramesH() && again.FramesV() == read.FramesV());
  fuzz::check(again.HotSpotX() == read.HotSpotX() && again.HotSpotY() == read.HotSpotY());
  fuzz::check(again.Extra1() == read.Extra1() && again.Extra2() == read.Extra2());
  fuzz::check(again.FrameRate() == read.FrameRate());
  if (!EndsInZero(read.Name())) fuzz::check(SameText(again.Name(), read.Name()));
  if (!EndsInZero(read.SecondName())) fuzz::check(SameText(again.SecondName(), read.SecondName()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 1) return 0;
  static const uint32_t versions[] = {7, 8, 20, 30};
  const uint32_t version = versions[data[0] & 3];
  SetGameFileVersion(version);
  SetResourceFileVersion(0);
  SetStringsScrambled((data[0] & 4) != 0);
  const bool cursors = (data[0] & 8) != 0;
  tvkRWops* stream = tvkRWFromConstMem(data + 1, int(size - 1));
  if (!stream) return 0;
  for (int n = 0; n < 16; ++n) {
    if (cursors) {
      stCursor cursor;
      if (!cursor.Read(stream)) break;
    } else {
      KrAction action;
      if (!action.ReadDefinition(stream, int(version))) break;
      CheckRoundTrip(action);
    }
  }
  tvkRWclose(stream);
  SetGameFileVersion(0);
  SetStringsScrambled(false);
  return 0;
}
