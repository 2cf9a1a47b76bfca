// A quit is never lost to a full event queue (SDL 1.2's holds 127 events):
// SIGTERM and SIGINT and SDL's quit from its own sources stop an endless
// script and end a standalone game however full the queue is, and the
// game's own quit (Esc, the Exit Game action) ends it once its script is
// over; and input that piles up while a script
// runs leaves room for an Esc press, which the script's stop poll then sees.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL/SDL.h>

#include <functional>
#include <string>

#include "actors/ActionExecutors.h"
#include "game/EventIntake.h"
#include "game/InterpreterHostHooks.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/script_value.h"
#include "interpreter/vm.h"
#include "platform/PendingQuit.h"
#include "tests/game/FullEventQueueTest.h"

namespace {

std::string& Messages() {
  static std::string text;
  return text;
}
void Collect(const char* text) { Messages() += text; }

class QuitWithAFullQueueTest : public FullEventQueueTest {
 protected:
  void SetUp() override {
    FullEventQueueTest::SetUp();
    // SDL forgets its filter when its video part starts: as the player does.
    EventIntake::Install();
    controller_ = new GameControl;
    controller_->standalone = 1;
    controller_->gameMode = 1;
    controller_->escQuits = 1;
    ASSERT_NE(nullptr, interp::create_script_environment());
    Messages().clear();
    interp::set_message_callback(Collect);
    InstallInterpreterHostHooks();
  }
  void TearDown() override {
    interp::set_vm_stop_poll(nullptr);
    interp::set_message_callback(nullptr);
    PendingQuit::Take();
    PendingQuit::NoteRead();
    controller_->gameMode = 0;
    delete controller_;
    SDL_SetEventFilter(nullptr);
    FullEventQueueTest::TearDown();
  }

  // Main-loop steps until one ends the loop; -1 when none did within
  // `steps` (each step handles one queued event).
  static int StepsUntilTheLoopEnds(int steps) {
    for (int i = 1; i <= steps; ++i)
      if (RunMainLoopStep() == 0) return i;
    return -1;
  }
  // The endless script stops with the stop poll's message.
  static void ExpectAnEndlessScriptStops() {
    Messages().clear();
    EXPECT_EQ(0, interp::run_script_text("int x = 0; while (1) x = x + 1;"));
    EXPECT_EQ(interp::vm_stop_poll_message, Messages());
  }

  GameControl* controller_ = nullptr;
};

// Sleeps 40 ms a call, counting the calls.
int gPauses = 0;
val_t PauseBuiltin() {
  SDL_Delay(40);
  ++gPauses;
  return val_t();
}

bool HandlerCatches(int signalNumber) {
  struct sigaction current = {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
         current.sa_handler != SIG_IGN;
}

// SDL's handlers of SIGTERM and SIGINT hand the quit to its filter, as the
// window's close button does; the queue has no room for the quit event.
TEST_F(QuitWithAFullQueueTest, ASignalStopsTheScriptAndEndsTheGame) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
    // Only a signal that SDL catches may be raised here.
    ASSERT_TRUE(HandlerCatches(signalNumber));
    EXPECT_EQ(127, FillQueue());
    EXPECT_EQ(0, PlayerQuitPending());
    raise(signalNumber);
    // Else the script below would never end.
    ASSERT_EQ(1, PlayerQuitPending());
    ExpectAnEndlessScriptStops();
    EXPECT_EQ(1, StepsUntilTheLoopEnds(1));
    // The quit was taken: the queued events are still there for a game that
    // goes on, and no quit is left to end it.
    EXPECT_EQ(0, PlayerQuitPending());
    EXPECT_EQ(127, QueuedCount());
    SDL_Event leftover;
    while (SDL_PollEvent(&leftover)) {
    }
    controller_->quitGuard = 0;
  }
}

// A game that is not standalone ignores a quit, pending or queued, as
// before; one quit queued with the pending one is the same request.
TEST_F(QuitWithAFullQueueTest, AGameThatIsNotStandaloneIgnoresThePendingQuit) {
  controller_->standalone = 0;
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  EventIntake::Admit(&quit);
  ASSERT_EQ(0, SDL_PushEvent(&quit));
  EXPECT_EQ(1, RunMainLoopStep());
  EXPECT_EQ(0, PlayerQuitPending());
  EXPECT_EQ(0, QueuedCount());
}

// Only a quit from outside the game stops a running script: a signal's,
// the window's close button's. The game's own (the Exit Game action, an Esc
// press the game has taken), queued or noted for want of room, waits for
// the main loop: the script that asked runs to its end, and the main loop's
// next step ends the game.
TEST_F(QuitWithAFullQueueTest, OnlyAQuitFromOutsideStopsARunningScript) {
  const auto exitGame = [](GameControl&) { EXPECT_EQ(1, ExecExitGame()); };
  const auto escTaken = [](GameControl& controller) {
    SDL_Event esc = {};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_TRUE(controller.HandleEvent(esc));
  };
  const auto closeButton = [](GameControl&) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(FromSdlSource(quit));
  };
  const struct {
    const char* what;
    bool queueFull;
    std::function<void(GameControl&)> quit;
    bool stops;
  } cases[] = {
      {"Exit Game", false, exitGame, false},
      {"Exit Game, the queue full", true, exitGame, false},
      {"Esc taken by the game", false, escTaken, false},
      {"Esc taken by the game, the queue full", true, escTaken, false},
      {"SIGTERM", false, [](GameControl&) { raise(SIGTERM); }, true},
      {"the close button", false, closeButton, true},
      {"Exit Game, then the close button", false,
       [&](GameControl& controller) {
         exitGame(controller);
         closeButton(controller);
       },
       true},
      {"Exit Game, the queue full, then SIGTERM", true,
       [&](GameControl& controller) {
         exitGame(controller);
         raise(SIGTERM);
       },
       true},
  };
  ASSERT_TRUE(HandlerCatches(SIGTERM));
  interp::script_add_builtinfunc("pause_40ms", PauseBuiltin);
  ASSERT_EQ(0, interp::run_script_text("int pause_40ms(void);"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.queueFull) EXPECT_EQ(127, FillQueue());
    c.quit(*controller_);
    EXPECT_EQ(c.stops ? 1 : 0, PlayerQuitPending());
    // 320 ms: the stop poll is asked on the way.
    gPauses = 0;
    Messages().clear();
    interp::run_script_text("int turn; for (turn = 0; turn < 8; turn++) pause_40ms();");
    if (c.stops) {
      EXPECT_EQ(interp::vm_stop_poll_message, Messages());
      EXPECT_LT(gPauses, 8);
    } else {
      EXPECT_EQ("", Messages());
      EXPECT_EQ(8, gPauses);
    }
    EXPECT_EQ(1, StepsUntilTheLoopEnds(1));
    SDL_Event leftover;
    while (SDL_PollEvent(&leftover)) {
    }
    controller_->quitGuard = 0;
  }
}

// 500 events of one kind arrive from SDL's sources while a script runs and
// nothing empties the queue; then Esc is pressed. The press is queued, the
// script's stop poll finds it behind all the rest, and the main loop ends
// the game once it reaches it.
TEST_F(QuitWithAFullQueueTest, InputThatPilesUpLeavesRoomForEsc) {
  const struct {
    const char* what;
    std::function<SDL_Event(int)> event;
  } cases[] = {
      {"pointer motions",
       [](int i) {
         SDL_Event motion = {};
         motion.type = SDL_MOUSEMOTION;
         motion.motion.x = Uint16(i % 320);
         motion.motion.y = Uint16(i / 320);
         return motion;
       }},
      {"a held key's repeats",
       [](int) {
         SDL_Event press = {};
         press.type = SDL_KEYDOWN;
         press.key.state = SDL_PRESSED;
         press.key.keysym.sym = SDLK_a;
         return press;
       }},
      {"key presses and releases",
       [](int i) {
         SDL_Event key = {};
         key.type = i % 2 ? SDL_KEYUP : SDL_KEYDOWN;
         key.key.state = i % 2 ? SDL_RELEASED : SDL_PRESSED;
         key.key.keysym.sym = SDLKey(SDLK_a + (i / 2) % 26);
         return key;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 500; ++i) FromSdlSource(c.event(i));
    EXPECT_EQ(0, PlayerQuitPending());
    int before = QueuedCount();
    SDL_Event esc = {};
    esc.type = SDL_KEYDOWN;
    esc.key.state = SDL_PRESSED;
    esc.key.keysym.sym = SDLK_ESCAPE;
    FromSdlSource(esc);
    ASSERT_EQ(before + 1, QueuedCount()) << "the Esc press found no room";
    // Else the script below would never end.
    ASSERT_EQ(1, PlayerQuitPending());
    ExpectAnEndlessScriptStops();
    // Each step takes one queued event; the Esc press queues the quit.
    EXPECT_EQ(before + 2, StepsUntilTheLoopEnds(200));
    SDL_Event leftover;
    while (SDL_PollEvent(&leftover)) {
    }
    tvkClearKeyState();
    controller_->quitGuard = 0;
  }
}

}  // namespace
