// PointerGrabProbe: takes the X display's pointer for SDL's full screen
// before SDL asks for it. SDL takes the pointer when it opens a full screen
// on X11, and while another client holds it SDL tries again every 100 ms
// without end, inside the call that sets the video mode, where the player
// draws no frame and hears no quit.
//
// So the pointer is taken first, on SDL's own connection (SdlX11Connection):
// if another client holds it, the player can play in a window instead; if
// not, it stays taken until SDL's own grab, which, made by the same client,
// succeeds at once and takes its place. No other program can take the
// pointer in between, as one could between a look and SDL's grab.
//
// Acts only where SDL's video driver is X11. Main thread, with SDL's video
// started, around the call that sets the video mode.
#ifndef TVK_PLATFORM_POINTERGRABPROBE_H
#define TVK_PLATFORM_POINTERGRABPROBE_H

class PointerGrabProbe {
 public:
  // False when another client of the X display holds its pointer. Else
  // true: the pointer is taken for SDL where it can be (on X11, unless
  // SDL's screen is already a full screen, whose pointer SDL holds), and
  // held until EndHold.
  static bool TakeForFullScreen();
  // After the video mode call: gives back a pointer TakeForFullScreen took
  // unless SDL's screen is now a full screen, whose grab has replaced it.
  static void EndHold();
  // True while SDL's screen is a full screen on X11.
  static bool FullScreenOnX11();
};

#endif
