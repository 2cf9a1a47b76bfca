// An fopen mode read as the C library reads it (see FileOpenMode.h).
#include "foundation/FileOpenMode.h"

#include <fcntl.h>

// Every early return leaves the member defaults in place: valid_ false, flags_ zero and
// streamMode_ empty.
FileOpenMode::FileOpenMode(const char* mode) {
  if (!mode) return;
  int creation = 0;
  switch (mode[0]) {
    case 'r': break;
    case 'w': creation = O_CREAT | O_TRUNC; break;
    case 'a': creation = O_CREAT | O_APPEND; break;
    default: return;
  }
  bool update = false;
  // Letters past kLettersRead are never looked at. In "rbbbbbb+" the '+' is the eighth letter, so
  // the file opens read-only with stream mode "r".
  for (int i = 1; i < kLettersRead && mode[i]; ++i) {
    if (mode[i] == '+') update = true;
    if (mode[i] == 'x') creation |= O_EXCL;
  }
  static const char* const kStreamModes[3][2] = {{"r", "r+"}, {"w", "w+"}, {"a", "a+"}};
  int kind = mode[0] == 'r' ? 0 : mode[0] == 'w' ? 1 : 2;
  // For example, "a+" gives O_RDWR|O_CREAT|O_APPEND with "a+", and "wx" gives
  // O_WRONLY|O_CREAT|O_TRUNC|O_EXCL with "w".
  int access = update ? O_RDWR : kind == 0 ? O_RDONLY : O_WRONLY;
  valid_ = true;
  flags_ = access | creation;
  streamMode_ = kStreamModes[kind][update ? 1 : 0];
}
