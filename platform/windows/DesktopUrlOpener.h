// The desktop's URL opener on this system: the xdg-open program found on
// PATH, started in the background with the address as its one argument.
#ifndef TVK_PLATFORM_WINDOWS_DESKTOPURLOPENER_H
#define TVK_PLATFORM_WINDOWS_DESKTOPURLOPENER_H

// The program the desktop hands addresses to.
constexpr const char* kUrlOpenerProgram = "xdg-open";

// Starts the opener on the address and returns without waiting for it (its
// exit is collected at once through an intermediate process, so it leaves
// no zombie). No shell is involved: the address is one argv element. False
// when the opener is not on PATH or cannot be started.
bool StartSystemUrlOpener(const char* address);

// The UrlOpenerHooks entry of the desktop player.
void InstallDesktopUrlOpener();

#endif
