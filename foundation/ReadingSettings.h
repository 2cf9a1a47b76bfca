// Process-wide settings that steer how stored strings and compressed blocks
// are read. The loaders set them from the versions they find; the string and
// record readers consult them on every later read, also on demand.
#ifndef TVK_FOUNDATION_READINGSETTINGS_H
#define TVK_FOUNDATION_READINGSETTINGS_H

#include <cstdint>

// Version of the game stream being played; 0 while the resource vault is read.
uint32_t GetGameFileVersion();
void SetGameFileVersion(uint32_t version);

// Resource-file version number: 0, 2, 3, 4 or 5.
uint32_t GetResourceFileVersion();
void SetResourceFileVersion(uint32_t version);

// Whether stored texts are scrambled.
bool AreStringsScrambled();
void SetStringsScrambled(bool scrambled);

// Whether stream strings are length-prefixed (true) or zero-terminated.
bool IsStreamStringPrefixed();
void SetStreamStringPrefixed(bool prefixed);

#endif
