// Process-wide reading settings (see ReadingSettings.h).
#include "foundation/ReadingSettings.h"

namespace {
// All four start in their zero state: version 0, texts unscrambled, stream strings
// zero-terminated. They are plain globals with no locking, and each getter returns whatever its
// setter last stored.
uint32_t gameFileVersion = 0;
uint32_t resourceFileVersion = 0;
bool stringsScrambled = false;
bool streamStringPrefixed = false;
}  // namespace

uint32_t GetGameFileVersion() { return gameFileVersion; }
void SetGameFileVersion(uint32_t version) { gameFileVersion = version; }

uint32_t GetResourceFileVersion() { return resourceFileVersion; }
void SetResourceFileVersion(uint32_t version) { resourceFileVersion = version; }

bool AreStringsScrambled() { return stringsScrambled; }
void SetStringsScrambled(bool scrambled) { stringsScrambled = scrambled; }

bool IsStreamStringPrefixed() { return streamStringPrefixed; }
void SetStreamStringPrefixed(bool prefixed) { streamStringPrefixed = prefixed; }
