// Window captions reach the installed hook only.
#include "foundation/WindowCaption.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds what the last hook call received, plus a call count; a null argument is stored as "(null)"
// so the test can tell a null icon from an empty one.
struct CaptionRecord {
  int calls = 0;
  std::string title, icon;
};
CaptionRecord captions;
void RecordCaption(const char* title, const char* icon) {
  ++captions.calls;
  captions.title = title ? title : "(null)";
  captions.icon = icon ? icon : "(null)";
}

// The counts show which calls reached RecordCaption: the call before the hook is installed and the
// one after it is removed both leave calls at 1.
TEST(SetWindowCaption, GoesToTheInstalledHookOnly) {
  captions = CaptionRecord();
  SetWindowCaption("before", "icon");  // no hook: dropped
  InstallCaptionHook(RecordCaption);
  SetWindowCaption("- Untitled", nullptr);
  EXPECT_EQ(captions.calls, 1);
  EXPECT_EQ(captions.title, "- Untitled");
  EXPECT_EQ(captions.icon, "(null)");
  InstallCaptionHook(nullptr);
  SetWindowCaption("after", "icon");
  EXPECT_EQ(captions.calls, 1);
}

}  // namespace
