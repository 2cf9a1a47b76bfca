// The input script of a headless run: events at frame numbers, read from
// text. An event at frame N is handed to the game once N frames have run
// (frame 0: before the first frame).
//
// Text form, one event per line ('#' starts a comment, blank lines are
// skipped, words are separated by blanks):
//   <frame> key down <code>         a key press (SDL key code, e.g. 27 = Esc)
//   <frame> key up <code>
//   <frame> button down <x> <y> [<button>]   mouse button (default 1)
//   <frame> button up <x> <y> [<button>]
//   <frame> motion <x> <y>
//   <frame> focus lost | focus gained
//   <frame> resume                  the resume event
//   <frame> quit
#ifndef TVK_TESTS_HARNESS_INPUTSCRIPT_H
#define TVK_TESTS_HARNESS_INPUTSCRIPT_H

#include <SDL/SDL.h>

#include <string>
#include <vector>

namespace harness {

struct InputEvent {
  int frame = 0;
  SDL_Event event{};
  // A key whose state SDL takes with no event, as when it reads the whole
  // keyboard again (on X11 as the pointer enters the window or the focus
  // comes back): only SDL's key state changes.
  bool unheard = false;
};

// Parses the text; false with a message naming the line when a line is
// not an event.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>* events, std::string* error);

// Builders for tests.
InputEvent KeyAt(int frame, bool down, int code);
InputEvent KeyUnheardAt(int frame, bool down, int code);
InputEvent ButtonAt(int frame, bool down, int x, int y, int button = 1);
InputEvent MotionAt(int frame, int x, int y);
InputEvent FocusAt(int frame, bool gained);
InputEvent QuitAt(int frame);
InputEvent ResumeAt(int frame);

}  // namespace harness

#endif
