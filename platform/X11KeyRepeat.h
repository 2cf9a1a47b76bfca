// X11KeyRepeat: a key held on the window reaches the player as one press
// and one release, whatever the X server's key repeat does meanwhile.
//
// A server with its auto-repeat on repeats a held key, and sends each
// repeat as a release and a press of the key with one time stamp. SDL 1.2
// drops such a pair only when it finds the press already read behind the
// release; the player pumps about every millisecond, and a pair read across
// two pumps reached the game as a Key Up and a second Key Down in the middle
// of one hold. XKB's detectable auto-repeat, asked for on SDL's own
// connection (SdlX11Connection), has the server send no release for a
// repeat: a repeat is then a press of a key already down, which SDL drops.
// The game's own repeat of held keys is the frame step's and is not
// touched.
//
// The setting belongs to the connection and outlives video mode changes,
// which keep it; a new start of SDL's video opens a new connection.
#ifndef TVK_PLATFORM_X11KEYREPEAT_H
#define TVK_PLATFORM_X11KEYREPEAT_H

class X11KeyRepeat {
 public:
  // Asks the server for detectable auto-repeat on SDL's connection. After
  // every start of SDL's video, main thread. True when the server sends no
  // release for a repeat, or where SDL's video driver is not X11 (nothing
  // to ask); false when the server or the X library cannot do it (logged
  // once a process).
  static bool LeaveOutRepeatReleases();
};

#endif
