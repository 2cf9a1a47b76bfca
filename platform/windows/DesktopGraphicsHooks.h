// The desktop player's drawing hooks: the OpenGL path for OpenGL screens,
// and the wait for the vertical blank before windowed updates while a game
// is played.
#ifndef TVK_PLATFORM_WINDOWS_DESKTOPGRAPHICSHOOKS_H
#define TVK_PLATFORM_WINDOWS_DESKTOPGRAPHICSHOOKS_H

// Installs the desktop entries in the graphics hook table. inGameMode tells
// whether the controller is playing (null: never, so windowed updates never
// wait); it is called on the main thread before each windowed update.
void InstallDesktopGraphicsHooks(bool (*inGameMode)());

// Waits for the display's vertical blank. This machine offers no scan-line
// query (the desktop's DirectDraw), so it does what the desktop build does
// without one: it sleeps 1 ms.
void WaitForVerticalBlank();

#endif
