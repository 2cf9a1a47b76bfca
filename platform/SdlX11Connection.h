// SdlX11Connection: the X display connection SDL reads its events from,
// when SDL's video driver is X11, as SDL_GetWMInfo gives it (SDL's video
// started; no screen needed). Calls on it go between lock and unlock, as
// SDL asks of any X call on its connection made outside its event pump.
//
// Main thread, with SDL's video started.
#ifndef TVK_PLATFORM_SDLX11CONNECTION_H
#define TVK_PLATFORM_SDLX11CONNECTION_H

struct _XDisplay;

struct SdlX11Connection {
  _XDisplay* display = nullptr;  // null when SDL does not draw on X11
  void (*lock)() = nullptr;
  void (*unlock)() = nullptr;

  // SDL's connection; display null where SDL's video driver is not X11 or
  // its video is not started.
  static SdlX11Connection Find();
};

#endif
