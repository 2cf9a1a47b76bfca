// Key remapping: the device key map (handheld defaults and the game's pairs)
// and the script key map (remapKey), applied to key events in play.
#include "game/GameControl.h"
#include "game/KeyCodes.h"

namespace {

struct KeyPair {
  int key;
  int mapped;
};

// The handheld's defaults: the stick and buttons become arrows and letters.
// Keys mapped to 0 are stored too (0 means no mapping).
const KeyPair kDefaultDeviceKeys[] = {
    {kKeyPocketUp, SDLK_UP},          {kKeyJoystickUp, SDLK_UP},
    {kKeyPocketDown, SDLK_DOWN},      {kKeyJoystickDown, SDLK_DOWN},
    {kKeyPocketLeft, SDLK_LEFT},      {kKeyJoystickLeft, SDLK_LEFT},
    {kKeyPocketRight, SDLK_RIGHT},    {kKeyJoystickRight, SDLK_RIGHT},
    {kKeyPocketA, SDLK_a},            {kKeyButtonA, SDLK_a},
    {kKeyPocketB, SDLK_b},            {kKeyButtonB, SDLK_b},
    {kKeyPocketC, SDLK_c},            {kKeyPocketStart, 0},
    {kKeyPocketAux1, 0},              {kKeyPocketAux2, 0},
    {kKeyPocketAux3, 0},              {kKeyPocketAux4, 0},
    {kKeyPocketAux5, 0},              {kKeyPocketAux6, 0},
    {kKeyPocketAux7, 0},              {kKeyPocketAux8, 0},
    {kKeyStart, 0},                   {kKeySelect, 0},
    {kKeyJoystickUpLeft, SDLK_HOME},  {kKeyJoystickUpRight, SDLK_PAGEUP},
    {kKeyJoystickDownLeft, SDLK_END}, {kKeyJoystickDownRight, SDLK_PAGEDOWN},
    {kKeyJoystickClick, SDLK_CLEAR},  {kKeyButtonX, SDLK_x},
    {kKeyButtonY, SDLK_y},            {kKeyButtonL, SDLK_l},
    {kKeyButtonR, SDLK_r},            {kKeyVolumeUp, SDLK_KP_PLUS},
    {kKeyVolumeDown, SDLK_KP_MINUS},
};

// Returns the key's mapped value, or the key itself when the map has no entry or the entry is 0,
// so a pair such as {kKeyPocketStart, 0} leaves Start unchanged.
SDLKey MapThrough(const KeyMap& map, SDLKey key) {
  SDLKey* mapped = map.Find(key);
  return (mapped && *mapped != 0) ? *mapped : key;
}

}  // namespace

void GameControl::SetDefaultKeyMap() {
  // Cleared first, so the defaults replace any earlier pairs rather than merging with them.
  deviceKeyMap.Clear();
  for (const KeyPair& pair : kDefaultDeviceKeys)
    deviceKeyMap.Add(static_cast<SDLKey>(pair.key), static_cast<SDLKey>(pair.mapped));
}

// Mapping a key to itself removes its entry, so it passes through unchanged; any other target
// replaces the key's earlier mapping.
void GameControl::RemapKey(SDLKey key, SDLKey other) {
  if (key == other)
    scriptKeyMap.Remove(key);
  else
    scriptKeyMap.Add(key, other);
}

// Outside game mode no remapping applies and the raw key is returned.
SDLKey GameControl::MapScriptKey(SDLKey key) const { return InGameMode() ? MapThrough(scriptKeyMap, key) : key; }

SDLKey GameControl::MapDeviceKey(SDLKey key) const { return InGameMode() ? MapThrough(deviceKeyMap, key) : key; }

bool GameControl::QuitsOnKeyPress(SDLKey raw) const {
  // The script map is applied before the device map, so a key the script remaps onto a handheld
  // button still quits if that button's device mapping is Escape.
  return InGameMode() && escQuits && MapDeviceKey(MapScriptKey(raw)) == SDLK_ESCAPE;
}

void GameControl::ResetKeyHistory() {
  keysDown.Clear();
  keyHistory.Clear();
  // After a reset the history holds exactly kKeyHistoryLength entries, all 0.
  for (int i = 0; i < kKeyHistoryLength; ++i) keyHistory.PushFront(0);
}
