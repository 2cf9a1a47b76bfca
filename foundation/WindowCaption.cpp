// Window caption forwarding (see WindowCaption.h).
#include "foundation/WindowCaption.h"

void SetWindowCaption(const char* title, const char* icon) {
  if (void (*setCaption)(const char*, const char*) = CurrentCaptionHooks().SetCaption) setCaption(title, icon);
}
