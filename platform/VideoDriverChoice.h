// What the environment tells SDL 1.2 about its video driver. SDL_VIDEODRIVER
// names one, in any case ("X11" is the x11 driver); unset or empty, SDL tries
// its drivers in turn, X11 first. Every check of a driver name in the player
// goes through here, so that each means by a name what SDL means.
#ifndef TVK_PLATFORM_VIDEODRIVERCHOICE_H
#define TVK_PLATFORM_VIDEODRIVERCHOICE_H

// True when SDL takes the two names for the same driver.
bool SameVideoDriver(const char* name, const char* other);

// The driver SDL_VIDEODRIVER names; null when it names none.
const char* NamedVideoDriver();

// SDL tries X11 first: no driver is named, or X11 is.
bool SdlTriesX11First();

#endif
