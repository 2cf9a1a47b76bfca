// The player's hooks in the interpreter: the quit poll that stops endless
// scripts without taking the quit away from the main loop, and the game-mode
// query of the script-memory ceiling.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>

#include "game/GameControl.h"
#include "game/InterpreterHostHooks.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"

using namespace interp;

namespace {

std::string& Messages() {
  static std::string text;
  return text;
}
void Collect(const char* text) { Messages() += text; }

class InterpreterHostHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    ASSERT_NE(nullptr, create_script_environment());
    Messages().clear();
    set_message_callback(Collect);
    InstallInterpreterHostHooks();
  }
  void TearDown() override {
    set_vm_stop_poll(nullptr);
    set_tracked_game_mode_query(nullptr);
    set_message_callback(nullptr);
    SDL_Quit();
  }
  static void PushQuit() {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(0, SDL_PushEvent(&quit));
  }
};

TEST_F(InterpreterHostHooksTest, AQueuedQuitIsReportedAndStaysQueued) {
  EXPECT_EQ(0, PlayerQuitPending());
  PushQuit();
  EXPECT_EQ(1, PlayerQuitPending());
  EXPECT_EQ(1, PlayerQuitPending());
  SDL_Event event;
  ASSERT_EQ(1, SDL_PollEvent(&event));
  EXPECT_EQ(SDL_QUIT, event.type);
  EXPECT_EQ(0, PlayerQuitPending());
}

TEST_F(InterpreterHostHooksTest, OtherEventsAreNoQuit) {
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  ASSERT_EQ(0, SDL_PushEvent(&key));
  EXPECT_EQ(0, PlayerQuitPending());
  SDL_Event event;
  ASSERT_EQ(1, SDL_PollEvent(&event));
  EXPECT_EQ(SDL_KEYDOWN, event.type);
}

// The quit stops a script that never ends; the main loop still finds it.
TEST_F(InterpreterHostHooksTest, AQuitStopsAnEndlessScript) {
  PushQuit();
  EXPECT_EQ(0, run_script_text("int endless = 0; while (1) endless++;"));
  EXPECT_EQ(vm_stop_poll_message, Messages());
  SDL_Event event;
  ASSERT_EQ(1, SDL_PollEvent(&event));
  EXPECT_EQ(SDL_QUIT, event.type);
}

// In play the ceiling holds: with the ceiling 100 bytes above the total,
// 60 bytes are granted and 50 more are not (a 4-byte block instead, and the
// message); outside play both are granted.
TEST_F(InterpreterHostHooksTest, TheCeilingHoldsOnlyInPlay) {
  uint32_t saved = tvkMaxGameMem;
  set_tracked_error_reporter(script_error);
  for (int inPlay = 0; inPlay < 2; inPlay++) {
    GameControl controller;
    controller.gameMode = inPlay;
    tvkMaxGameMem = uint32_t(tracked_total_bytes() + 100);
    Messages().clear();
    clear_script_recovering();
    void* first = tracked_script_malloc("", __LINE__, 60);
    ASSERT_NE(nullptr, first);
    uint64_t total = tracked_total_bytes();
    void* second = tracked_script_malloc("", __LINE__, 50);
    ASSERT_NE(nullptr, second);
    if (inPlay) {
      EXPECT_EQ(4u, tracked_record_of(second)->size);
      EXPECT_NE(std::string::npos, Messages().find("Attempt to access 50 bytes.\n    If is correct, set the "
                                                   "variable tvkMaxGameMem=" +
                                                   std::to_string(total + 50)))
          << Messages();
    } else {
      EXPECT_EQ(50u, tracked_record_of(second)->size);
      EXPECT_EQ("", Messages());
    }
    tracked_free("", __LINE__, first);
    tracked_free("", __LINE__, second);
  }
  clear_script_failed();
  clear_script_recovering();
  tvkMaxGameMem = saved;
}

// The handheld's script library: 15 files at once in a 16-slot table with
// its FILE size, and the program's end when script memory cannot grow.
TEST_F(InterpreterHostHooksTest, TheHandheldSettingsAreTheHandhelds) {
  InstallHandheldInterpreterSettings();
  EXPECT_EQ(16, script_stdio_settings().file_slots);
  EXPECT_EQ(148u, script_stdio_settings().file_struct_size);
  EXPECT_EQ(tracked_exhaustion_ends_program, tracked_exhaustion_policy());
  ASSERT_TRUE(set_script_stdio_settings(desktop_stdio_settings));
  set_tracked_exhaustion_policy(tracked_exhaustion_returns_null);
}

}  // namespace
