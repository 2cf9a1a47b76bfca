// Window caption forwarding (see WindowCaption.h).
#include "foundation/WindowCaption.h"

namespace {

CaptionHook captionHook = nullptr;

}  // namespace

void InstallCaptionHook(CaptionHook hook) { captionHook = hook; }

void SetWindowCaption(const char* title, const char* icon) {
  if (captionHook) captionHook(title, icon);
}
