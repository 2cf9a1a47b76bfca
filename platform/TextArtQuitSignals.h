// SIGINT, SIGTERM, SIGHUP and Ctrl-C in the terminal end a game drawn as
// text art as they end it under every other video driver: as a quit request
// that the main loop and a running script see.
//
// SDL turns SIGINT and SIGTERM into SDL_QUIT only where nothing else took
// them first; the text-art library, started inside SDL's start, may take the
// signals to end the process at once (exit code 1, a running script never
// told), and sets its terminal to hand Ctrl-C over as a key, which SDL passes on as a
// key no game knows. Once SDL has started with such a driver, the player
// takes the signals back and gives the terminal its interrupt key again.
// The library's own end of the text-art screen (on SDL's shut-down) puts the
// terminal back as it found it.
//
// The handlers are the players' own (QuitSignals): they raise the pending
// quit (PendingQuit), which the main loop and a running script's stop poll
// look at, and arm the quit watchdog; SDL's queue is not for signal
// handlers. The terminal's settings from before the start are handed to the
// watchdog, which puts them back should the process end without SDL's
// shut-down.
#ifndef TVK_PLATFORM_TEXTARTQUITSIGNALS_H
#define TVK_PLATFORM_TEXTARTQUITSIGNALS_H

#include <termios.h>

class TextArtQuitSignals {
 public:
  TextArtQuitSignals() = default;
  TextArtQuitSignals(const TextArtQuitSignals&) = delete;
  TextArtQuitSignals& operator=(const TextArtQuitSignals&) = delete;

  // Notes the terminal's settings and which of the signals end the
  // process by default or are the players' quit. Main thread, before SDL
  // starts.
  void NoteBeforeStart();
  // Takes back the signals that ended the process by default (one ignored
  // stays ignored) and, where the terminal on standard input made Ctrl-C a
  // signal, makes it one again. Main thread, after SDL started with a
  // text-art driver.
  void TakeBack();

 private:
  bool interruptDefault_ = false;
  bool terminateDefault_ = false;
  bool hangUpDefault_ = false;
  bool terminalNoted_ = false;
  termios terminal_ = {};
};

// The player's one instance.
TextArtQuitSignals& TheTextArtQuitSignals();

#endif
