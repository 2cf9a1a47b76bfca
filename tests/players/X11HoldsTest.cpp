// The X11 player stays in charge of its display whatever other clients of
// the server do: under input sent as fast as the server takes it, its
// memory stays bounded, its frames still come and a quit still ends it;
// and a program that holds the pointer when a full screen opens never keeps
// it from playing. Skips without Xvfb.
//
// Frames are counted by the game itself (its every-frame script writes a
// byte to a file); memory is the player's peak resident size as wait4
// reports it. The bounds lie far from both what a player that holds on
// and one that falls behind give (see each test).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateDisplayTest.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long FileSize(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

// A game whose script writes one byte to the file on every frame; full
// screen when asked.
fixture::GameFileWriter FrameCountingGame(const std::string& frames, uint8_t fullScreen) {
  fixture::GameSpec spec =
      e2e::BoxRunningEveryFrame("FILE *f = fopen(\"" + frames + "\", \"a\"); fputs(\"f\", f); fclose(f);");
  spec.properties.fullScreen = fullScreen;
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// Key presses, their releases and pointer motions sent from a client of
// its own as fast as the server takes them, from the moment the file
// appears until stopped; the file's size is noted when the flood has run
// for a second and when it is stopped.
class InputFlood {
 public:
  InputFlood(int display, std::string startFile) : display_(display), startFile_(std::move(startFile)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~InputFlood() { Stop(); }
  InputFlood(const InputFlood&) = delete;
  InputFlood& operator=(const InputFlood&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The file's growth per second between the flood's first second and its
  // stop; -1 when the flood never ran that long.
  double GrowthPerSecond() const {
    if (sizeAtOneSecond_ < 0 || floodSeconds_ <= 1.5) return -1;
    return double(sizeAtStop_ - sizeAtOneSecond_) / (floodSeconds_ - 1);
  }
  double FloodSeconds() const { return floodSeconds_; }
  long EventsSent() const { return sent_; }

 private:
  void Run() {
    while (!stop_ && FileSize(startFile_) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Display* x = XOpenDisplay((":" + std::to_string(display_)).c_str());
    if (!x) return;
    KeyCode key = XKeysymToKeycode(x, XStringToKeysym("a"));
    Clock::time_point start = Clock::now();
    while (!stop_) {
      for (int i = 0; i < 1000; ++i, sent_ += 3) {
        XTestFakeKeyEvent(x, key, True, 0);
        XTestFakeKeyEvent(x, key, False, 0);
        XTestFakeMotionEvent(x, -1, 20 + int(sent_ % 280), 20 + int(sent_ % 200), 0);
      }
      XFlush(x);
      if (sizeAtOneSecond_ < 0 && SecondsSince(start) >= 1) sizeAtOneSecond_ = FileSize(startFile_);
    }
    sizeAtStop_ = FileSize(startFile_);
    floodSeconds_ = SecondsSince(start);
    XCloseDisplay(x);
  }

  int display_;
  std::string startFile_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  long sizeAtOneSecond_ = -1;
  long sizeAtStop_ = -1;
  double floodSeconds_ = 0;
  long sent_ = 0;
};

class X11Holds : public players::PrivateDisplayTest {
 protected:
  X11Holds() : PrivateDisplayTest("640x480x24", "x11-holds") {}
};

struct Player {
  const char* name;
  const char* path;
  uint8_t gameFullScreen;  // the handheld's screen is always a full screen
};
const Player kPlayers[] = {{"player-handheld", TVK_PLAYER_HANDHELD, 0},
                           {"player-windows, a window", TVK_PLAYER_WINDOWS, 0},
                           {"player-windows, a full screen", TVK_PLAYER_WINDOWS, 1}};

// Input sent as fast as the server takes it (over 100,000 events a second)
// from the game's first frame on, and SIGTERM after kFloodMs with the
// flood still running. Before, the player drew no frame and never quit
// while the flood lasted, and its memory grew by a hundred megabytes or
// more a second (Xlib's queue); now it plays at its frame rate (30 a
// second), quits within a fraction of a second and stays near its size
// without the flood (under 20 MB in the release tree). The bounds: at
// least 3 frames a second, a quit within 8 s, and no more than 64 MB above
// the peak of a run of the same game without the flood.
TEST_F(X11Holds, AnUnpacedFloodLeavesThePlayerInCharge) {
  constexpr int kFloodMs = 5000;
  constexpr double kFewestFramesASecond = 3;
  constexpr double kLongestQuitSeconds = 8;
  constexpr long kMostGrowthKb = 64 * 1024;
  std::string frames = PathOf("frames");
  std::string game = PathOf("game.dat");
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    ASSERT_TRUE(FrameCountingGame(frames, player.gameFullScreen).WriteTo(game));
    players::ChildRun run;
    run.argv = {player.path, game};
    run.env = env_;
    run.cwd = directory_;
    run.timeoutSeconds = 40;
    run.quitFile = frames;
    run.quitDelayMs = kFloodMs;
    players::ChildOutcome calm = players::RunChild(run);
    ASSERT_EQ(0, calm.exitCode) << calm.err;
    InputFlood flood(display_, frames);
    players::ChildOutcome flooded = players::RunChild(run);
    flood.Stop();
    EXPECT_FALSE(flooded.timedOut) << "still running " << run.timeoutSeconds << " s after its start";
    EXPECT_EQ(0, flooded.exitCode) << flooded.err;
    EXPECT_GE(flooded.secondsFromQuitToEnd, 0);
    EXPECT_LT(flooded.secondsFromQuitToEnd, kLongestQuitSeconds);
#ifndef TVK_UNDER_ASAN
    // Under AddressSanitizer every event Xlib reads goes through its
    // allocator, whose quarantine keeps freed blocks (over 100 MB here) and
    // which reads slower than the server sends: frames and memory say
    // little there, the quit still holds.
    EXPECT_GE(flood.GrowthPerSecond(), kFewestFramesASecond)
        << "frames a second under the flood; " << flood.EventsSent() << " events sent in " << flood.FloodSeconds()
        << " s";
    EXPECT_LT(flooded.peakResidentKb, calm.peakResidentKb + kMostGrowthKb)
        << "without the flood: " << calm.peakResidentKb << " kB";
#endif
  }
}

// Another client of the server that takes the pointer the moment the
// player's screen window is made (SDL makes it inside the call that sets
// the video mode, after the player asked whether the pointer is free), and
// holds it until stopped.
class PointerSnatcher {
 public:
  explicit PointerSnatcher(int display) : display_(display) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PointerSnatcher() { Stop(); }
  PointerSnatcher(const PointerSnatcher&) = delete;
  PointerSnatcher& operator=(const PointerSnatcher&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Took() const { return took_; }

 private:
  void Run() {
    Display* x = XOpenDisplay((":" + std::to_string(display_)).c_str());
    if (!x) return;
    Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);
    bool made = false;
    while (!stop_) {
      while (!made && XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != CreateNotify) continue;
        // SDL's windows on the root come with its start; the screen window
        // is made inside one of them.
        if (event.xcreatewindow.parent == root) {
          XSelectInput(x, event.xcreatewindow.window, SubstructureNotifyMask);
          XSync(x, False);
        } else {
          made = true;
        }
      }
      if (made && !took_) {
        took_ = XGrabPointer(x, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                GrabSuccess;
      } else if (!made) {
        // Woken as soon as the server says something.
        pollfd readable = {ConnectionNumber(x), POLLIN, 0};
        poll(&readable, 1, 5);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    XCloseDisplay(x);
  }

  int display_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> took_{false};
  std::thread thread_;
};

// A player that opens a full screen plays (its frames come) beside other
// programs that want the pointer: one that takes it the moment the
// player's screen window is made, and a second full-screen player started
// at the same time. Before, the first kept the handheld player (whose full
// screen changes mode as play begins, where SDL lets the pointer go for a
// while) inside SDL's video mode call for as long as it held the pointer,
// and two players started together were stuck so about once in thirteen.
// The bound: frames within 20 s (a start takes well under a second).
TEST_F(X11Holds, AFullScreenPlaysWhateverElseWantsThePointer) {
  constexpr int kPlaysWithinSeconds = 20;
  constexpr int kPairsStartedTogether = 4;
  // Quits once its frames come.
  auto playing = [&](const Player& player, const std::string& name) {
    std::string frames = PathOf(name + ".frames");
    std::string game = PathOf(name + ".dat");
    EXPECT_TRUE(FrameCountingGame(frames, player.gameFullScreen).WriteTo(game));
    players::ChildRun run;
    run.argv = {player.path, game};
    run.env = env_;
    run.cwd = directory_;
    run.timeoutSeconds = kPlaysWithinSeconds;
    run.quitFile = frames;
    return run;
  };
  auto expectPlayed = [](const players::ChildOutcome& outcome) {
    EXPECT_FALSE(outcome.timedOut) << "no frame within the time";
    EXPECT_GE(outcome.secondsFromQuitToEnd, 0) << outcome.err;
    EXPECT_EQ(0, outcome.exitCode) << outcome.err;
  };
  for (const Player& player : {kPlayers[0], kPlayers[2]}) {
    SCOPED_TRACE(player.name);
    {
      SCOPED_TRACE("beside a program that takes the pointer as the screen is made");
      PointerSnatcher snatcher(display_);
      players::ChildOutcome outcome = players::RunChild(playing(player, "snatched"));
      snatcher.Stop();
      expectPlayed(outcome);
    }
    for (int pair = 0; pair < kPairsStartedTogether; ++pair) {
      SCOPED_TRACE("two started together, pair " + std::to_string(pair));
      players::ChildRun first = playing(player, "first");
      players::ChildRun second = playing(player, "second");
      players::ChildOutcome firstOutcome;
      std::thread beside([&] { firstOutcome = players::RunChild(first); });
      players::ChildOutcome secondOutcome = players::RunChild(second);
      beside.join();
      expectPlayed(firstOutcome);
      expectPlayed(secondOutcome);
    }
  }
}

}  // namespace
