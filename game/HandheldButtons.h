// The handheld's buttons and stick, read from the button device
// (platform/ButtonDeviceHooks.h) as one 32-bit word of 19 button bits and
// turned into key presses and releases with the extended key codes 420-438,
// pushed on SDL's event queue. The device key map then makes them arrows and
// letters. Polled by the main loop's event pump, at most once per 16 ms of
// system time.
#ifndef TVK_GAME_HANDHELDBUTTONS_H
#define TVK_GAME_HANDHELDBUTTONS_H

#include <cstdint>

class HandheldButtons {
 public:
  // Polls closer together than this read nothing.
  static constexpr uint32_t kPollPeriodMs = 16;

  HandheldButtons() = default;
  ~HandheldButtons();
  HandheldButtons(const HandheldButtons&) = delete;
  HandheldButtons& operator=(const HandheldButtons&) = delete;

  // Opens the device at ButtonDevicePath(). False when the platform has no
  // device or it does not open ("GPIO OPEN FAIL" on standard output). Opening
  // again reopens; the last word starts at 0 (nothing held).
  bool Open();
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

  // Reads the button word when kPollPeriodMs have passed since the last
  // poll and pushes a key event for each button bit that changed, bits 0 to
  // 18 in order. A failed read changes nothing: the buttons stay as they
  // were (it does not release and press every held button).
  void Poll();

  uint32_t LastWord() const { return lastWord_; }

 private:
  int handle_ = -1;
  bool polledOnce_ = false;
  uint32_t lastPoll_ = 0;
  uint32_t lastWord_ = 0;
};

// The player's buttons, polled by the main loop while open.
HandheldButtons& TheHandheldButtons();

#endif
