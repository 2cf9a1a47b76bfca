// The desktop's error message box in a window of its own. The message box
// stand-in writes to standard error, which a player started from a desktop
// (no terminal) never shows; when a display exists the message is also shown
// in a window by an X dialog program (xmessage by default; the environment
// variable names another, and an empty value shows none). Tests install an
// observing table, or name a program that records what it was given, so that
// no real dialog opens.
#ifndef TVK_PLATFORM_WINDOWS_MESSAGEWINDOWHOOKS_H
#define TVK_PLATFORM_WINDOWS_MESSAGEWINDOWHOOKS_H

#include "platform/HookTable.h"

struct MessageWindowHooks {
  // Shows the message with the caption in a window of the display and waits
  // until the user closes it. Called on the main thread by the message box
  // stand-in after the text went to standard error, only while DISPLAY is
  // set. Returns false when no window could be shown (no dialog program).
  // Never null.
  bool (*ShowInWindow)(const char* message, const char* caption);
};

// The dialog program used when the variable below is not set.
constexpr const char* kDefaultDialogProgram = "xmessage";
// Names the dialog program (run as: PROGRAM -center -title CAPTION MESSAGE).
constexpr const char* kDialogProgramVariable = "TVK_DIALOG_PROGRAM";

// Runs the dialog program found on the search path and waits for it.
MessageWindowHooks DefaultMessageWindowHooks();

// The table starts as the defaults; a null ShowInWindow of a table given to
// Set keeps the default.
template <>
struct HookTableDefaults<MessageWindowHooks> {
  static MessageWindowHooks Initial() { return DefaultMessageWindowHooks(); }
  static void FillNullSlots(MessageWindowHooks& hooks);
};

inline const MessageWindowHooks& CurrentMessageWindowHooks() { return HookTable<MessageWindowHooks>::Current(); }
inline MessageWindowHooks SetMessageWindowHooks(const MessageWindowHooks& hooks) {
  return HookTable<MessageWindowHooks>::Set(hooks);
}

#endif
