/*
 * Holds the player's key names and key state for codes 0 to 438. Names come from a table built on
 * first use from SDL's standard names, generated "world N" names and TVK_EXTENDED_KEYS. The key
 * state keeps SDL's own codes in step with SDL_GetKeyState after each pump (tvkFollowSdlKeyState)
 * and takes the other codes from the key events the main loop hands to tvkTakeKeyEvent. A code
 * that SDL drops while the game last heard it held is noted until tvkTakeKeysReleasedUnheard
 * collects it. The file also holds the modifier filter and the map from button bits to key codes.
 */
#include "game/KeyCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const kUnknownKey = "unknown key";

// Names of the standard codes, SDL 1.2's own.
struct NamedKey {
  int code;
  const char* name;
};

// SDL codes missing from this table, and the codes 323-399, stay null in the name table and read
// as kUnknownKey.
const NamedKey kStandardNames[] = {
    {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_CLEAR, "clear"}, {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"}, {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_EXCLAIM, "!"},
    {SDLK_QUOTEDBL, "\""}, {SDLK_HASH, "#"}, {SDLK_DOLLAR, "$"}, {SDLK_AMPERSAND, "&"},
    {SDLK_QUOTE, "'"}, {SDLK_LEFTPAREN, "("}, {SDLK_RIGHTPAREN, ")"}, {SDLK_ASTERISK, "*"},
    {SDLK_PLUS, "+"}, {SDLK_COMMA, ","}, {SDLK_MINUS, "-"}, {SDLK_PERIOD, "."},
    {SDLK_SLASH, "/"}, {SDLK_0, "0"}, {SDLK_1, "1"}, {SDLK_2, "2"},
    {SDLK_3, "3"}, {SDLK_4, "4"}, {SDLK_5, "5"}, {SDLK_6, "6"},
    {SDLK_7, "7"}, {SDLK_8, "8"}, {SDLK_9, "9"}, {SDLK_COLON, ":"},
    {SDLK_SEMICOLON, ";"}, {SDLK_LESS, "<"}, {SDLK_EQUALS, "="}, {SDLK_GREATER, ">"},
    {SDLK_QUESTION, "?"}, {SDLK_AT, "@"}, {SDLK_LEFTBRACKET, "["}, {SDLK_BACKSLASH, "\\"},
    {SDLK_RIGHTBRACKET, "]"}, {SDLK_CARET, "^"}, {SDLK_UNDERSCORE, "_"}, {SDLK_BACKQUOTE, "`"},
    {SDLK_a, "a"}, {SDLK_b, "b"}, {SDLK_c, "c"}, {SDLK_d, "d"}, {SDLK_e, "e"}, {SDLK_f, "f"},
    {SDLK_g, "g"}, {SDLK_h, "h"}, {SDLK_i, "i"}, {SDLK_j, "j"}, {SDLK_k, "k"}, {SDLK_l, "l"},
    {SDLK_m, "m"}, {SDLK_n, "n"}, {SDLK_o, "o"}, {SDLK_p, "p"}, {SDLK_q, "q"}, {SDLK_r, "r"},
    {SDLK_s, "s"}, {SDLK_t, "t"}, {SDLK_u, "u"}, {SDLK_v, "v"}, {SDLK_w, "w"}, {SDLK_x, "x"},
    {SDLK_y, "y"}, {SDLK_z, "z"}, {SDLK_DELETE, "delete"},
    {SDLK_KP0, "[0]"}, {SDLK_KP1, "[1]"}, {SDLK_KP2, "[2]"}, {SDLK_KP3, "[3]"}, {SDLK_KP4, "[4]"},
    {SDLK_KP5, "[5]"}, {SDLK_KP6, "[6]"}, {SDLK_KP7, "[7]"}, {SDLK_KP8, "[8]"}, {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"}, {SDLK_KP_DIVIDE, "[/]"}, {SDLK_KP_MULTIPLY, "[*]"}, {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"}, {SDLK_KP_ENTER, "enter"}, {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"}, {SDLK_DOWN, "down"}, {SDLK_RIGHT, "right"}, {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"}, {SDLK_HOME, "home"}, {SDLK_END, "end"}, {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"}, {SDLK_F2, "f2"}, {SDLK_F3, "f3"}, {SDLK_F4, "f4"}, {SDLK_F5, "f5"},
    {SDLK_F6, "f6"}, {SDLK_F7, "f7"}, {SDLK_F8, "f8"}, {SDLK_F9, "f9"}, {SDLK_F10, "f10"},
    {SDLK_F11, "f11"}, {SDLK_F12, "f12"}, {SDLK_F13, "f13"}, {SDLK_F14, "f14"}, {SDLK_F15, "f15"},
    {SDLK_NUMLOCK, "numlock"}, {SDLK_CAPSLOCK, "caps lock"}, {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"}, {SDLK_LSHIFT, "left shift"}, {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"}, {SDLK_RALT, "right alt"}, {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"}, {SDLK_LMETA, "left meta"}, {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"}, {SDLK_MODE, "alt gr"}, {SDLK_COMPOSE, "compose"},
    {SDLK_HELP, "help"}, {SDLK_PRINT, "print screen"}, {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"}, {SDLK_MENU, "menu"}, {SDLK_POWER, "power"}, {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};

const NamedKey kExtendedNames[] = {
#define TVK_KEY_NAME(code, name, text) {code, text},
    TVK_EXTENDED_KEYS(TVK_KEY_NAME)
#undef TVK_KEY_NAME
};

// "world 0" .. "world 95" for the international keys.
constexpr int kWorldKeyCount = SDLK_WORLD_95 - SDLK_WORLD_0 + 1;

// Indexed by code. The world names are stored in the table itself, so the pointers in names stay
// valid for the program's life. The extended names are written after the standard ones.
struct KeyNameTable {
  const char* names[kKeyCodeCount];
  // sizeof "world 95" is 9 bytes, which fits the longest name "world 95" and its terminator.
  char worldNames[kWorldKeyCount][sizeof "world 95"];

  KeyNameTable() {
    for (const char*& name : names) name = nullptr;
    for (int i = 0; i < kWorldKeyCount; ++i) {
      std::snprintf(worldNames[i], sizeof worldNames[i], "world %d", i);
      names[SDLK_WORLD_0 + i] = worldNames[i];
    }
    for (const NamedKey& key : kStandardNames) names[key.code] = key.name;
    for (const NamedKey& key : kExtendedNames) names[key.code] = key.name;
  }
};

// Built once, on the first name lookup.
const KeyNameTable& Names() {
  static const KeyNameTable table;
  return table;
}

// One byte per code, 1 while held.
uint8_t gKeyState[kKeyCodeCount];
// SDL's codes that went up with no release event, until taken.
uint8_t gReleasedUnheard[kKeyCodeCount];
// Lets tvkTakeKeysReleasedUnheard skip the scan of all 439 codes when nothing has been noted.
bool gAnyReleasedUnheard = false;

// SDL 1.2's queue holds one event fewer than its 128 places.
constexpr int kQueuePlaces = 128;

// The state of SDL's codes (0 .. count - 1) as the game will have heard it
// once it has taken the key events waiting in SDL's queue: the state last
// copied, changed by each of them in turn.
void HeardKeyState(int count, uint8_t* heard) {
  // The events are only peeked, so they stay queued for the main loop. A later queued event
  // overrides an earlier one for the same code. For example, with code 97 copied as 0 and a queued
  // down and then up of 97, heard[97] ends as 0.
  std::memcpy(heard, gKeyState, size_t(count));
  SDL_Event queued[kQueuePlaces];
  int events = SDL_PeepEvents(queued, kQueuePlaces, SDL_PEEKEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK);
  for (int i = 0; i < events; ++i) {
    int code = queued[i].key.keysym.sym;
    if (code >= 0 && code < count) heard[code] = queued[i].type == SDL_KEYDOWN ? 1 : 0;
  }
}

// Button bit -> key code, bits 0 to 18.
const int kButtonKeys[kButtonBitCount] = {
    kKeyJoystickUp,    kKeyJoystickUpLeft,    kKeyJoystickLeft, kKeyJoystickDownLeft, kKeyJoystickDown,
    kKeyJoystickDownRight, kKeyJoystickRight, kKeyJoystickUpRight, kKeyStart,         kKeySelect,
    kKeyButtonL,       kKeyButtonR,           kKeyButtonA,      kKeyButtonB,          kKeyButtonX,
    kKeyButtonY,       kKeyVolumeUp,          kKeyVolumeDown,   kKeyJoystickClick,
};

}  // namespace

const char* tvkGetKeyName(int code) {
  if (code < 0 || code >= kKeyCodeCount) return kUnknownKey;
  const char* name = Names().names[code];
  return name ? name : kUnknownKey;
}

uint8_t* tvkGetKeyState(int* count) {
  if (count) *count = kKeyCodeCount;
  return gKeyState;
}

void tvkRecordKeyEvent(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  int code = event.key.keysym.sym;
  if (code < 0 || code >= kKeyCodeCount) return;
  gKeyState[code] = event.type == SDL_KEYDOWN ? 1 : 0;
}

// The count is SDL's size of its key state array. A code must be below both that count and
// kKeyCodeCount.
bool tvkSdlKeepsKeyState(int code) {
  int sdlCount = 0;
  SDL_GetKeyState(&sdlCount);
  return code >= 0 && code < sdlCount && code < kKeyCodeCount;
}

void tvkTakeKeyEvent(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  // SDL's own codes come only from tvkFollowSdlKeyState, so events for them are not recorded here.
  if (tvkSdlKeepsKeyState(event.key.keysym.sym)) return;
  tvkRecordKeyEvent(event);
}

void tvkFollowSdlKeyState() {
  int sdlCount = 0;
  const Uint8* sdlState = SDL_GetKeyState(&sdlCount);
  if (!sdlState) return;
  // Clamps SDL's count into 0 .. kKeyCodeCount; a negative count copies nothing.
  const int count = std::min(std::max(sdlCount, 0), kKeyCodeCount);
  uint8_t heard[kKeyCodeCount];
  HeardKeyState(count, heard);
  for (int code = 0; code < count; ++code) {
    // The game will have heard the key held, but SDL already has it up. For example, a press of 97
    // waiting in the queue while SDL's state reads 0 notes 97.
    if (heard[code] && !sdlState[code]) {
      gReleasedUnheard[code] = 1;
      gAnyReleasedUnheard = true;
    }
  }
  // Overwrites only SDL's range, so the extended codes keep the state their events gave them.
  std::memcpy(gKeyState, sdlState, size_t(count));
}

std::vector<int> tvkTakeKeysReleasedUnheard() {
  std::vector<int> codes;
  if (!gAnyReleasedUnheard) return codes;
  for (int code = 0; code < kKeyCodeCount; ++code) {
    // A code pressed again since it was noted is left out, but its note is cleared all the same.
    if (gReleasedUnheard[code] && !gKeyState[code]) codes.push_back(code);
    gReleasedUnheard[code] = 0;
  }
  gAnyReleasedUnheard = false;
  return codes;
}

void tvkClearKeyState() {
  for (uint8_t& held : gKeyState) held = 0;
  // Clears the notes too, so the next take returns nothing noted before this call.
  for (uint8_t& released : gReleasedUnheard) released = 0;
  gAnyReleasedUnheard = false;
}

namespace {
SDLMod (*gModifierFilter)(SDLMod stored) = nullptr;
}  // namespace

// With no filter set, SDL's bits are returned unchanged.
SDLMod tvkGetModState() {
  const SDLMod stored = SDL_GetModState();
  return gModifierFilter ? gModifierFilter(stored) : stored;
}

void SetModifierFilter(SDLMod (*filter)(SDLMod stored)) { gModifierFilter = filter; }

// Out-of-range bits give 0. For example, bit 8 gives kKeyStart (435).
int ButtonKeyCode(int bit) {
  if (bit < 0 || bit >= kButtonBitCount) return 0;
  return kButtonKeys[bit];
}
