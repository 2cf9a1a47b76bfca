// Key codes: names of all 439 codes, the key state, the button bits, and the
// controller's key maps.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/KeyCodes.h"
#include "game/GameControl.h"

namespace {

TEST(KeyNames, ExtendedCodesHaveTheirNames) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {400, "Pocket Up   "}, {401, "Pocket Down "}, {403, "Pocket Right"}, {407, "Pocket Start"},
      {408, "Pocket Auxiliary Key 1"}, {415, "Pocket Auxiliary Key 8"}, {416, "any key"},
      {417, "All keys are pressed"}, {418, "Keys are pressed in order"}, {419, "At least one key is pressed"},
      {420, "GP2X Joystick Up"}, {427, "GP2X Joystick Down Right"}, {428, "GP2X Joystick Click"},
      {429, "GP2X Button A"}, {434, "GP2X Button R"}, {435, "GP2X Start"}, {436, "GP2X Select"},
      {437, "GP2X Volume Up"}, {438, "GP2X Volume Down"},
  };
  for (const auto& c : cases) EXPECT_STREQ(tvkGetKeyName(c.code), c.name) << c.code;
  // The pocket keys' names are padded to exactly 12 characters.
  for (int code = 400; code <= 407; ++code) EXPECT_EQ(std::string(tvkGetKeyName(code)).size(), 12u) << code;
}

TEST(KeyNames, CodesWithoutANameAreUnknown) {
  for (int code : {-1, 323, 350, 399, 439, 1000, 0, 2, 14, 26, 28, 31, 65, 123, 128})
    EXPECT_STREQ(tvkGetKeyName(code), "unknown key") << code;
}

// SDL names its own codes once its video is up: an independent source for
// codes 0-322.
TEST(KeyNames, StandardCodesKeepSdlsNames) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (int code = 0; code < SDLK_LAST; ++code)
    EXPECT_STREQ(tvkGetKeyName(code), SDL_GetKeyName(static_cast<SDLKey>(code))) << code;
  SDL_Quit();
}

TEST(KeyState, CoversAllCodesAndFollowsKeyEvents) {
  int count = 0;
  uint8_t* state = tvkGetKeyState(&count);
  ASSERT_EQ(count, 439);
  EXPECT_EQ(tvkGetKeyState(nullptr), state);
  tvkClearKeyState();
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = static_cast<SDLKey>(438);
  tvkRecordKeyEvent(event);
  event.key.keysym.sym = SDLK_a;
  tvkRecordKeyEvent(event);
  EXPECT_EQ(state[438], 1);
  EXPECT_EQ(state[SDLK_a], 1);
  event.type = SDL_KEYUP;
  tvkRecordKeyEvent(event);
  EXPECT_EQ(state[SDLK_a], 0);
  EXPECT_EQ(state[438], 1);
  event.key.keysym.sym = static_cast<SDLKey>(439);  // outside the table: ignored
  tvkRecordKeyEvent(event);
  tvkClearKeyState();
  EXPECT_EQ(state[438], 0);
}

// SDL's key state as its pump leaves it, changed here by hand (byte, then
// the event when SDL would queue one): a key the game will have heard go
// down (the state last followed, then the key events queued) that SDL holds
// up is noted once as released unheard, unless it is down again by the time
// the notes are taken.
TEST(KeyState, AKeyThatWentUpWithNoReleaseQueuedIsTakenOnceAsReleasedUnheard) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  int count = 0;
  Uint8* sdl = SDL_GetKeyState(&count);
  ASSERT_GT(count, int(SDLK_z));
  auto queueKey = [](int code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.keysym.sym = static_cast<SDLKey>(code);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  };
  auto emptyQueue = [] {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  };
  const struct {
    const char* what;
    std::vector<int> unheard;    // down, then up with no event
    std::vector<int> heard;      // down, then up with its release queued
    std::vector<int> downAgain;  // up unheard, then down again before the notes are taken
    std::vector<int> inOnePump;  // its press queued, up again unheard by the pump's end
    std::vector<int> taken;
  } cases[] = {
      {"one key up unheard", {SDLK_a}, {}, {}, {}, {SDLK_a}},
      {"a release queued", {}, {SDLK_b}, {}, {}, {}},
      {"down again before the frame", {}, {}, {SDLK_c}, {}, {}},
      {"pressed and up unheard in one pump", {}, {}, {}, {SDLK_g}, {SDLK_g}},
      {"all at once, in code order", {SDLK_z, SDLK_d}, {SDLK_e}, {SDLK_f}, {SDLK_h}, {SDLK_d, SDLK_h, SDLK_z}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emptyQueue();
    tvkClearKeyState();
    for (int code = 0; code < count; ++code) sdl[code] = SDL_RELEASED;
    for (const auto* keys : {&c.unheard, &c.heard, &c.downAgain})
      for (int code : *keys) sdl[code] = SDL_PRESSED;
    tvkFollowSdlKeyState();
    for (int code : c.unheard) sdl[code] = SDL_RELEASED;
    for (int code : c.heard) {
      sdl[code] = SDL_RELEASED;
      queueKey(code, false);
    }
    for (int code : c.downAgain) sdl[code] = SDL_RELEASED;
    for (int code : c.inOnePump) queueKey(code, true);
    tvkFollowSdlKeyState();
    for (int code : c.downAgain) {
      sdl[code] = SDL_PRESSED;
      queueKey(code, true);
    }
    tvkFollowSdlKeyState();
    EXPECT_EQ(tvkTakeKeysReleasedUnheard(), c.taken);
    EXPECT_EQ(tvkTakeKeysReleasedUnheard(), std::vector<int>{}) << "taken twice";
  }
  emptyQueue();
  for (int code = 0; code < count; ++code) sdl[code] = SDL_RELEASED;
  tvkClearKeyState();
  SDL_Quit();
}

TEST(ButtonBits, MapToTheStickAndButtonCodes) {
  const int expected[19] = {420, 424, 422, 426, 421, 427, 423, 425, 435, 436,
                            433, 434, 429, 430, 431, 432, 437, 438, 428};
  for (int bit = 0; bit < 19; ++bit) EXPECT_EQ(ButtonKeyCode(bit), expected[bit]) << bit;
  EXPECT_EQ(ButtonKeyCode(19), 0);
  EXPECT_EQ(ButtonKeyCode(-1), 0);
}

class KeyMapTest : public ::testing::Test {
 protected:
  GameControl controller_;
};

TEST_F(KeyMapTest, DeviceDefaultsTurnButtonsIntoArrowsAndLetters) {
  const struct {
    int key;
    int mapped;
  } defaults[] = {
      {400, 273}, {420, 273}, {401, 274}, {421, 274}, {402, 276}, {422, 276}, {403, 275}, {423, 275},
      {404, 97},  {429, 97},  {405, 98},  {430, 98},  {406, 99},  {424, 278}, {425, 280}, {426, 279},
      {427, 281}, {428, 12},  {431, 120}, {432, 121}, {433, 108}, {434, 114}, {437, 270}, {438, 269},
  };
  const int unmapped[] = {407, 408, 409, 410, 411, 412, 413, 414, 415, 435, 436};
  controller_.gameMode = 1;
  for (const auto& pair : defaults)
    EXPECT_EQ(controller_.MapDeviceKey(static_cast<SDLKey>(pair.key)), pair.mapped) << pair.key;
  for (int key : unmapped) {
    SDLKey* stored = controller_.deviceKeyMap.Find(static_cast<SDLKey>(key));
    ASSERT_NE(stored, nullptr) << "entries mapped to 0 are stored too: " << key;
    EXPECT_EQ(*stored, 0);
    EXPECT_EQ(controller_.MapDeviceKey(static_cast<SDLKey>(key)), key);
  }
  EXPECT_EQ(controller_.deviceKeyMap.numItems, 35u);
  EXPECT_EQ(controller_.MapDeviceKey(SDLK_SPACE), SDLK_SPACE);
}

TEST_F(KeyMapTest, GamePairsOverrideDefaultsUntilTheGameIsCleared) {
  controller_.gameMode = 1;
  controller_.deviceKeyMap.Add(static_cast<SDLKey>(429), SDLK_SPACE);
  EXPECT_EQ(controller_.MapDeviceKey(static_cast<SDLKey>(429)), SDLK_SPACE);
  controller_.gameMode = 0;
  controller_.ClearGame();
  controller_.gameMode = 1;
  EXPECT_EQ(controller_.MapDeviceKey(static_cast<SDLKey>(429)), SDLK_a);
}

TEST_F(KeyMapTest, ScriptRemapping) {
  controller_.gameMode = 1;
  controller_.RemapKey(SDLK_a, SDLK_b);
  EXPECT_EQ(controller_.MapScriptKey(SDLK_a), SDLK_b);
  controller_.RemapKey(SDLK_a, SDLK_c);  // replaces
  EXPECT_EQ(controller_.MapScriptKey(SDLK_a), SDLK_c);
  controller_.RemapKey(SDLK_a, SDLK_a);  // removes
  EXPECT_EQ(controller_.scriptKeyMap.Find(SDLK_a), nullptr);
  EXPECT_EQ(controller_.MapScriptKey(SDLK_a), SDLK_a);
  controller_.RemapKey(SDLK_a, static_cast<SDLKey>(0));  // stored, ignored
  ASSERT_NE(controller_.scriptKeyMap.Find(SDLK_a), nullptr);
  EXPECT_EQ(controller_.MapScriptKey(SDLK_a), SDLK_a);
}

TEST_F(KeyMapTest, OutOfPlayBothMapsLeaveKeysAlone) {
  controller_.RemapKey(SDLK_a, SDLK_b);
  controller_.gameMode = 0;
  EXPECT_EQ(controller_.MapScriptKey(SDLK_a), SDLK_a);
  EXPECT_EQ(controller_.MapDeviceKey(static_cast<SDLKey>(429)), 429);
}

}  // namespace
