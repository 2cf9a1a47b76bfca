// The process-wide reading settings a test reads stored names under, set for
// the test's time and put back as they were when it ends (the settings
// outlive any one test in the program).
#ifndef TVK_TESTS_FOUNDATION_SCOPEDREADINGSETTINGS_H
#define TVK_TESTS_FOUNDATION_SCOPEDREADINGSETTINGS_H

#include <cstdint>

#include "foundation/ReadingSettings.h"

class ScopedReadingSettings {
 public:
  ScopedReadingSettings(bool prefixed, uint32_t gameVersion, bool scrambled)
      : savedPrefixed_(IsStreamStringPrefixed()),
        savedVersion_(GetGameFileVersion()),
        savedScrambled_(AreStringsScrambled()) {
    SetStreamStringPrefixed(prefixed);
    SetGameFileVersion(gameVersion);
    SetStringsScrambled(scrambled);
  }
  ~ScopedReadingSettings() {
    SetStreamStringPrefixed(savedPrefixed_);
    SetGameFileVersion(savedVersion_);
    SetStringsScrambled(savedScrambled_);
  }
  ScopedReadingSettings(const ScopedReadingSettings&) = delete;
  ScopedReadingSettings& operator=(const ScopedReadingSettings&) = delete;

 private:
  bool savedPrefixed_;
  uint32_t savedVersion_;
  bool savedScrambled_;
};

#endif
