#include "game/HandheldButtons.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>

#include "game/KeyCodes.h"
#include "platform/ButtonDeviceHooks.h"
#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"

namespace {

// A key event for a button, as the keyboard module would queue it: the
// button's code, no scan code, modifiers or character.
void PushButtonEvent(int code, bool pressed) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);  // every byte: {} zeroes only the type
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = static_cast<SDLKey>(code);
  if (SDL_PushEvent(&event) != 0) tvkLog(TVK_LOG_WARNING, "GAME", "button event %d lost: the event queue is full", code);
}

}  // namespace

HandheldButtons::~HandheldButtons() { Close(); }

bool HandheldButtons::Open() {
  Close();
  const ButtonDeviceHooks& device = CurrentButtonDeviceHooks();
  if (!device.Open) return false;
  std::printf("SDL_SYS_JoystickInit\n");
  handle_ = device.Open(ButtonDevicePath());
  if (handle_ < 0) {
    std::printf("GPIO OPEN FAIL\n");
    std::fflush(stdout);
    return false;
  }
  std::fflush(stdout);
  lastWord_ = 0;
  polledOnce_ = false;
  return true;
}

void HandheldButtons::Close() {
  if (handle_ < 0) return;
  const ButtonDeviceHooks& device = CurrentButtonDeviceHooks();
  if (device.Close) device.Close(handle_);
  handle_ = -1;
}

void HandheldButtons::Poll() {
  if (handle_ < 0) return;
  uint32_t now = SystemTicks();
  if (polledOnce_ && now - lastPoll_ < kPollPeriodMs) return;
  polledOnce_ = true;
  lastPoll_ = now;
  uint32_t word = lastWord_;
  if (!CurrentButtonDeviceHooks().ReadWord(handle_, &word)) return;
  uint32_t changed = word ^ lastWord_;
  for (int bit = 0; bit < kButtonBitCount; ++bit) {
    uint32_t mask = 1u << bit;
    if (changed & mask) PushButtonEvent(ButtonKeyCode(bit), (word & mask) != 0);
  }
  // Bits above the buttons are not buttons: only the button bits count as
  // held.
  lastWord_ = word & ((1u << kButtonBitCount) - 1);
}

HandheldButtons& TheHandheldButtons() {
  static HandheldButtons buttons;
  return buttons;
}
