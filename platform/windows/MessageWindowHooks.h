// The desktop's error message box in a window of its own. The message box
// stand-in writes to standard error, which a player started from a desktop
// (no terminal) never shows; when a display exists the message is also shown
// in a window by an X dialog program (xmessage by default; the environment
// variable names another, and an empty value shows none). Tests install an
// observing table, or name a program that records what it was given, so that
// no real dialog opens.
#ifndef TVK_PLATFORM_WINDOWS_MESSAGEWINDOWHOOKS_H
#define TVK_PLATFORM_WINDOWS_MESSAGEWINDOWHOOKS_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/HookTable.h"

struct MessageWindowHooks {
  // Shows the message with the caption in a window of the display and waits
  // until the user closes it, or until a quit is asked for (PendingQuit),
  // which closes the window. Called on the main thread by the message box
  // stand-in after the text went to standard error, only while DISPLAY is
  // set. Returns false when no window could be shown (no dialog program, or
  // a quit asked for before it). Never null.
  bool (*ShowInWindow)(const char* message, const char* caption);
};

// The dialog program used when the variable below is not set.
constexpr const char* kDefaultDialogProgram = "xmessage";
// Names the dialog program, run with the arguments below.
constexpr const char* kDialogProgramVariable = "TVK_DIALOG_PROGRAM";
// The widest line of the message in the window, in characters: the dialog
// program does not wrap, and a window as wide as a long path is cut off by
// the screen.
constexpr size_t kDialogTextWidth = 72;

// The text broken at blanks into lines of at most `width` characters; a word
// longer than that is split across lines, after a slash where one is in
// reach. Line breaks of the text stay.
std::string WrapMessageText(const std::string& text, size_t width);

// The dialog program's arguments after its name:
//   -center -title CAPTION -default okay WRAPPED-MESSAGE
// (its one button, "okay", is the default one, so Return closes the window).
std::vector<std::string> DialogProgramArguments(const char* message, const char* caption);

// Runs the dialog program found on the search path, as the leader of a
// process group of its own, and waits for it; a quit asked for meanwhile
// ends the program and every process of its group (SIGTERM, SIGKILL to what
// stays).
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
