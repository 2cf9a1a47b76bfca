/*
 * Builds the SDL events of a headless run's input script, either one at a time for tests or from
 * script text. Each builder starts from a fully zeroed event and fills only the member its event
 * type uses, setting the type in that member as well as in the union's type byte. ParseInputScript
 * cuts '#' comments, skips blank lines and hands each line to ParseLine. ParseLine reads the frame
 * and the kind, then that kind's fields, and refuses any word left over. The first line that is
 * not an event stops the whole parse.
 */
#include "tests/harness/InputScript.h"

#include <cstring>
#include <sstream>

#include "game/MainLoop.h"

namespace harness {

namespace {

// An event with every byte zero (a braced initialiser zeroes only the
// union's first member, the type byte).
InputEvent Blank(int frame) {
  InputEvent in;
  std::memset(&in.event, 0, sizeof in.event);
  in.frame = frame;
  return in;
}

}  // namespace

InputEvent KeyAt(int frame, bool down, int code) {
  InputEvent in = Blank(frame);
  in.event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  in.event.key.type = in.event.type;
  in.event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Any int is cast to SDLKey unchecked, so a script may give a code SDL has no name for.
  in.event.key.keysym.sym = static_cast<SDLKey>(code);
  return in;
}

InputEvent KeyUnheardAt(int frame, bool down, int code) {
  InputEvent in = KeyAt(frame, down, code);
  in.unheard = true;
  return in;
}

InputEvent ButtonAt(int frame, bool down, int x, int y, int button) {
  InputEvent in = Blank(frame);
  in.event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  in.event.button.type = in.event.type;
  in.event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // The coordinates are narrowed to Uint16: an x of -1 becomes 65535 rather than being refused.
  in.event.button.x = static_cast<Uint16>(x);
  in.event.button.y = static_cast<Uint16>(y);
  in.event.button.button = static_cast<Uint8>(button);
  return in;
}

InputEvent MotionAt(int frame, int x, int y) {
  InputEvent in = Blank(frame);
  in.event.type = SDL_MOUSEMOTION;
  in.event.motion.type = SDL_MOUSEMOTION;
  in.event.motion.x = static_cast<Uint16>(x);
  in.event.motion.y = static_cast<Uint16>(y);
  return in;
}

InputEvent FocusAt(int frame, bool gained) {
  InputEvent in = Blank(frame);
  in.event.type = SDL_ACTIVEEVENT;
  in.event.active.type = SDL_ACTIVEEVENT;
  // Only the input focus changes; the mouse-focus and shown-state bits of the active event are
  // left clear.
  in.event.active.gain = gained ? 1 : 0;
  in.event.active.state = SDL_APPINPUTFOCUS;
  return in;
}

InputEvent QuitAt(int frame) {
  InputEvent in = Blank(frame);
  in.event.type = SDL_QUIT;
  return in;
}

InputEvent ResumeAt(int frame) {
  InputEvent in = Blank(frame);
  in.event.type = kResumeEvent;
  return in;
}

namespace {

// Stops at the first word that is missing or not a number; values read before it stay in out.
bool ReadInts(std::istringstream& words, int count, int* out) {
  for (int i = 0; i < count; ++i)
    if (!(words >> out[i])) return false;
  return true;
}

// One line into an event; false when it is not one.
bool ParseLine(const std::string& line, InputEvent* out) {
  std::istringstream words(line);
  int frame = 0;
  std::string kind, detail;
  // A negative frame is refused, so "-3 key down 27" is not an event, and neither is a line
  // holding only "5", which has no kind.
  if (!(words >> frame) || frame < 0 || !(words >> kind)) return false;
  // The third value is the mouse button used when a button line names none.
  int values[3] = {0, 0, 1};
  if (kind == "key") {
    if (!(words >> detail) || (detail != "down" && detail != "up") || !ReadInts(words, 1, values)) return false;
    *out = KeyAt(frame, detail == "down", values[0]);
  } else if (kind == "button") {
    if (!(words >> detail) || (detail != "down" && detail != "up") || !ReadInts(words, 2, values)) return false;
    int button = 1;
    // A fourth number, when given, picks the button; without one the default 1 stays.
    if (words >> button) values[2] = button;
    *out = ButtonAt(frame, detail == "down", values[0], values[1], values[2]);
  } else if (kind == "motion") {
    if (!ReadInts(words, 2, values)) return false;
    *out = MotionAt(frame, values[0], values[1]);
  } else if (kind == "focus") {
    if (!(words >> detail) || (detail != "lost" && detail != "gained")) return false;
    *out = FocusAt(frame, detail == "gained");
  } else if (kind == "quit") {
    *out = QuitAt(frame);
  } else if (kind == "resume") {
    *out = ResumeAt(frame);
  } else {
    return false;
  }
  std::string rest;
  // A word left over makes the line no event: "3 quit now" is refused.
  return !(words >> rest);
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<InputEvent>* events, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Every line is counted, skipped ones too, so the message names the line as it stands in the
    // file.
    ++number;
    // The cut applies anywhere on the line, so an event may carry a trailing remark.
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    // A line of only blanks, tabs or carriage returns, as left by a CRLF file or a whole-line
    // comment, is skipped.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    InputEvent event;
    if (!ParseLine(line, &event)) {
      if (error) *error = "line " + std::to_string(number) + " is not an input event: " + line;
      return false;
    }
    // When a later line fails, the events appended before it stay in the vector.
    events->push_back(event);
  }
  return true;
}

}  // namespace harness
