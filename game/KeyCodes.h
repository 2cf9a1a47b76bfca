// The player's key codes: SDL 1.2's standard codes 0-322 widened to 439
// codes, so that the handheld's buttons and the authoring tool's pseudo
// keys have codes and names of their own. TVK_EXTENDED_KEYS is the one table
// of the extended codes: the enum and the names are made from it.
//
// The player keeps its own key state and names for all 439 codes (SDL's own
// cover 323); every caller in the player uses tvkGetKeyState and
// tvkGetKeyName. The codes SDL keeps a state of are SDL's state, copied after every pump
// (tvkFollowSdlKeyState): SDL changes it as it reads key events, and also
// with no event at all, when it reads the whole keyboard again from the
// window system (on X11 as the pointer enters the window and as the focus
// comes back, after a release or a press the window never heard). The other
// codes (the handheld's buttons, which reach the player as queued key
// events) follow the events the main loop takes. SDL's key repeat, which the
// player leaves to SDL, runs on real time and repeats only SDL's own keys.
#ifndef TVK_GAME_KEYCODES_H
#define TVK_GAME_KEYCODES_H

#include <SDL/SDL.h>

#include <cstdint>
#include <vector>

// X(code, enumerator, name)
#define TVK_EXTENDED_KEYS(X)                                        \
  X(400, kKeyPocketUp, "Pocket Up   ")                              \
  X(401, kKeyPocketDown, "Pocket Down ")                            \
  X(402, kKeyPocketLeft, "Pocket Left ")                            \
  X(403, kKeyPocketRight, "Pocket Right")                           \
  X(404, kKeyPocketA, "Pocket A    ")                               \
  X(405, kKeyPocketB, "Pocket B    ")                               \
  X(406, kKeyPocketC, "Pocket C    ")                               \
  X(407, kKeyPocketStart, "Pocket Start")                           \
  X(408, kKeyPocketAux1, "Pocket Auxiliary Key 1")                  \
  X(409, kKeyPocketAux2, "Pocket Auxiliary Key 2")                  \
  X(410, kKeyPocketAux3, "Pocket Auxiliary Key 3")                  \
  X(411, kKeyPocketAux4, "Pocket Auxiliary Key 4")                  \
  X(412, kKeyPocketAux5, "Pocket Auxiliary Key 5")                  \
  X(413, kKeyPocketAux6, "Pocket Auxiliary Key 6")                  \
  X(414, kKeyPocketAux7, "Pocket Auxiliary Key 7")                  \
  X(415, kKeyPocketAux8, "Pocket Auxiliary Key 8")                  \
  X(416, kKeyAny, "any key")                                        \
  X(417, kKeyAllPressed, "All keys are pressed")                    \
  X(418, kKeyPressedInOrder, "Keys are pressed in order")           \
  X(419, kKeyAtLeastOnePressed, "At least one key is pressed")      \
  X(420, kKeyJoystickUp, "GP2X Joystick Up")                        \
  X(421, kKeyJoystickDown, "GP2X Joystick Down")                    \
  X(422, kKeyJoystickLeft, "GP2X Joystick Left")                    \
  X(423, kKeyJoystickRight, "GP2X Joystick Right")                  \
  X(424, kKeyJoystickUpLeft, "GP2X Joystick Up Left")               \
  X(425, kKeyJoystickUpRight, "GP2X Joystick Up Right")             \
  X(426, kKeyJoystickDownLeft, "GP2X Joystick Down Left")           \
  X(427, kKeyJoystickDownRight, "GP2X Joystick Down Right")         \
  X(428, kKeyJoystickClick, "GP2X Joystick Click")                  \
  X(429, kKeyButtonA, "GP2X Button A")                              \
  X(430, kKeyButtonB, "GP2X Button B")                              \
  X(431, kKeyButtonX, "GP2X Button X")                              \
  X(432, kKeyButtonY, "GP2X Button Y")                              \
  X(433, kKeyButtonL, "GP2X Button L")                              \
  X(434, kKeyButtonR, "GP2X Button R")                              \
  X(435, kKeyStart, "GP2X Start")                                   \
  X(436, kKeySelect, "GP2X Select")                                 \
  X(437, kKeyVolumeUp, "GP2X Volume Up")                            \
  X(438, kKeyVolumeDown, "GP2X Volume Down")

enum ExtendedKey : int {
#define TVK_KEY_ENUM(code, name, text) name = code,
  TVK_EXTENDED_KEYS(TVK_KEY_ENUM)
#undef TVK_KEY_ENUM
};

// Codes 0 .. kKeyCodeCount - 1; the key-state array has one byte per code.
constexpr int kKeyCodeCount = 439;
constexpr int kFirstExtendedKey = 400;

// The key's name; "unknown key" for codes without one (323-399, the gaps of
// the standard table) and for any code outside 0-438.
const char* tvkGetKeyName(int code);

// The key-state array, one byte per code (1 while held); *count, when given,
// receives kKeyCodeCount. Main thread.
uint8_t* tvkGetKeyState(int* count);
// Records the press or release of a key event in the key state. Codes
// outside the table are ignored.
void tvkRecordKeyEvent(const SDL_Event& event);
// Whether the code is one of SDL's own (0-322), whose state is SDL's.
bool tvkSdlKeepsKeyState(int code);
// The main loop's, for every event it takes: records a key event of a code
// SDL keeps no state of (tvkRecordKeyEvent). SDL counted its own keys in its
// state as it read them, and a key event posted by the player (a release
// when the game resumes) changes nothing there.
void tvkTakeKeyEvent(const SDL_Event& event);
// Copies SDL's state of its own codes into the key state. After every pump
// of SDL's events (EventIntake::Pump), where SDL changes it while a game
// plays. A code it finds up that the game will have heard go down (the
// state last copied, then the key events waiting in SDL's queue) went up
// unheard: SDL read the keyboard again, maybe within the pump that read the
// press. It is noted for tvkTakeKeysReleasedUnheard. Main thread.
void tvkFollowSdlKeyState();
// The codes noted as released unheard since the last call that are still up
// (one pressed again since is held), in code order; the notes are cleared.
// For the frame, when every event pumped so far has been taken: the keys
// the game holds for its repeated key-down actions let go of these.
std::vector<int> tvkTakeKeysReleasedUnheard();
// Releases every key in the state (no events).
void tvkClearKeyState();
// The modifier keys held (SDL's state, passed through the modifier filter
// when one is set).
SDLMod tvkGetModState();
// A correction of SDL's modifier bits (the desktop's right-Shift fix); null
// (the default) takes SDL's bits as they are. Main thread.
void SetModifierFilter(SDLMod (*filter)(SDLMod stored));

// The handheld's button word: bit i is button i, set while held.
constexpr int kButtonBitCount = 19;
// The key code of a button bit (0 .. kButtonBitCount - 1).
int ButtonKeyCode(int bit);

#endif
