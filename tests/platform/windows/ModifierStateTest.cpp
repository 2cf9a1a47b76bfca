// The right-Shift correction: a table of held keys against stored bits, and
// the key table's modifier query with the desktop's filter.
#include "platform/windows/ModifierState.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "game/KeyCodes.h"

namespace {

TEST(ModifierStateTest, RightShiftStaysOnlyWhileAShiftKeyIsHeld) {
  const SDLMod both = SDLMod(KMOD_RSHIFT | KMOD_LSHIFT);
  const SDLMod rightAndCtrl = SDLMod(KMOD_RSHIFT | KMOD_LCTRL);
  const struct {
    SDLMod stored;
    bool rightHeld, anyHeld;
    SDLMod result;
  } cases[] = {
      {KMOD_RSHIFT, true, true, KMOD_RSHIFT},
      // Left Shift still held keeps a stored right Shift...
      {both, false, true, both},
      // ...but no Shift key held drops it, whatever else is stored.
      {both, false, false, KMOD_LSHIFT},
      {rightAndCtrl, false, false, KMOD_LCTRL},
      {KMOD_LCTRL, false, false, KMOD_LCTRL},
      {KMOD_NONE, false, true, KMOD_NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, CorrectRightShift(c.stored, c.rightHeld, c.anyHeld))
        << c.stored << " " << c.rightHeld << c.anyHeld;
}

TEST(ModifierStateTest, TheKeyTableAsksThroughTheFilter) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  // A right-Shift release that never arrived: SDL still stores it, no key is
  // held.
  SDL_SetModState(SDLMod(KMOD_RSHIFT | KMOD_LCTRL));
  EXPECT_EQ(SDLMod(KMOD_RSHIFT | KMOD_LCTRL), tvkGetModState());
  SetModifierFilter(DesktopModifierState);
  EXPECT_EQ(KMOD_LCTRL, tvkGetModState());
  SetModifierFilter(nullptr);
  SDL_SetModState(KMOD_NONE);
  SDL_Quit();
}

}  // namespace
