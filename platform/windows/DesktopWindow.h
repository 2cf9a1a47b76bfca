// The desktop player's application window: its class name and icon, the
// text other programs hand it (user event 31), the window's handle and what
// the player asks of the window (is it in front, maximised, minimised;
// maximise, show, restore, set the icon).
//
// This machine has no desktop window system of the player's own: SDL's X11
// window stands for it. What X11 through SDL can answer is answered; the
// rest are stand-ins that say what they cannot do (README: the desktop
// build on this machine).
#ifndef TVK_PLATFORM_WINDOWS_DESKTOPWINDOW_H
#define TVK_PLATFORM_WINDOWS_DESKTOPWINDOW_H

#include <cstddef>
#include <cstdint>
#include <string>

// The user event that carries text from outside: type 31, code 0, data1 the
// outside-text buffer, data2 null. The controller takes it and ignores it.
constexpr int kOutsideTextEvent = 31;
// Longest outside text kept (the buffer holds it and a zero byte).
constexpr size_t kOutsideTextMax = 255;

// The application name of a module file name: the file name without its
// directory (after the last '\' or '/') and without a four-character
// extension such as ".exe"; the whole name when nothing follows the last
// separator. "Tavrik" for an empty name.
std::string AppNameFromModuleFile(const char* moduleFileName);

// Registers the window class once per process (later calls do nothing):
// the application name from the running executable, the icon named after
// it. Returns 0. Here the class is the name SDL's window is known by
// (ApplicationName); no icon resource exists in an executable of this
// system, so none is loaded.
int RegisterApp();
const char* ApplicationName();
bool IsAppRegistered();

// Text sent by another program (a copied-data message): a block with a size
// and data is cut to 255 bytes, zero-terminated in the outside-text buffer
// and posted as event 31 (unless one waits already: it shows the buffer).
// Nothing for an empty block. True when an event 31 waits for the text.
bool PostOutsideText(const void* data, size_t size);
// A file dropped on the window: its path (at most 254 characters) posted
// the same way. Nothing for an empty path. True when an event waits for it.
bool PostDroppedFile(const char* path);
// The outside-text buffer (valid until the next outside text).
const char* OutsideText();

// The window's handle: the X11 window id of SDL's window, 0 without one.
uintptr_t GameWindowHandle();
// Whether the window has the keyboard focus / is iconified (SDL's
// application state); whether it is maximised (never known here).
bool IsGameWindowForeground();
bool IsGameWindowMinimised();
bool IsGameWindowMaximised();
// Maximising, showing and restoring are the window manager's here: nothing
// is done (said once at info level). Setting the icon: no icon resource.
void MaximiseGameWindow();
void ShowGameWindow();
void RestoreGameWindow();
void SetGameWindowIcon();

#endif
