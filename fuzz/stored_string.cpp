// Fuzz target: stored strings and stream strings. Input: byte 0 picks the
// reading settings (game and resource versions, force, scrambling, the
// stream-string form), the rest is read as a sequence of strings, each of
// which is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

namespace {
bool SameCharacters(const tvkString& a, const tvkString& b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i) {
    if (a.GetCharAt(i) != b.GetCharAt(i)) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint32_t gameVersions[] = {0, 20, 26, 30};
  static const uint32_t resourceVersions[] = {0, 2, 3, 5};
  uint8_t settings = data[0];
  SetGameFileVersion(gameVersions[settings & 3]);
  SetResourceFileVersion(resourceVersions[(settings >> 2) & 3]);
  bool force = (settings & 0x10) != 0;
  SetStringsScrambled((settings & 0x20) != 0);
  SetStreamStringPrefixed((settings & 0x40) != 0);
  bool viaStreamString = (settings & 0x80) != 0;

  tvkRWops* stream = tvkRWFromConstMem(data + 1, int(size - 1));
  if (!stream) return 0;
  for (int strings = 0; strings < 64; ++strings) {
    tvkString text;
    bool complete = viaStreamString ? ReadStreamString(stream, text) : ReadStoredString(text, stream, force);
    if (!complete) break;
    // What was read must survive being written and read again.
    tvkRWops* copy = tvkRWFromMem(nullptr, 0);
    if (!copy) break;
    WriteStoredString(text, copy);
    tvkRWseek(copy, 0, SEEK_SET);
    bool scrambled = AreStringsScrambled();
    SetStringsScrambled(true);
    tvkString back;
    bool reread = ReadStoredString(back, copy, true);
    SetStringsScrambled(scrambled);
    // A text ending in a zero loses it on every read (older files count a
    // terminator); anything else must come back with the same characters.
    bool endsInZero = text.length > 0 && text.GetCharAt(text.length - 1) == 0;
    if (!endsInZero && !(reread && SameCharacters(back, text))) abort();
    MemFree(TakeMemStreamBuffer(copy, nullptr));
    tvkRWclose(copy);
  }
  tvkRWclose(stream);
  return 0;
}
