// Unique control names (see ControlNames.h).
#include "foundation/ControlNames.h"

#include <cstdio>

namespace {

long controlNameCounter = 0;

}  // namespace

tvkString MakeUniqueControlName() {
  char text[40];
  snprintf(text, sizeof text, "tvk_control%ld", controlNameCounter++);
  return tvkString(text);
}
