// Everything the desktop player installs over the shared libraries at
// start-up: the process-ending behaviour (message boxes), the drawing hooks
// (OpenGL path, vertical-blank wait), background music loading with the
// MIDI pause, the right-Shift fix of the modifier state, and the window
// class registration.
#ifndef TVK_PLATFORM_WINDOWS_DESKTOPLAYER_H
#define TVK_PLATFORM_WINDOWS_DESKTOPLAYER_H

// Main thread, before the screen opens. Windowed updates wait for the
// vertical blank while the controller is in game mode.
void InstallDesktopLayer();

#endif
