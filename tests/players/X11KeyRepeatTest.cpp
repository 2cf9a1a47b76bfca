// A key held on the desktop player's window reaches the game as one press
// and one release whatever the X server's key repeat does meanwhile. With
// its auto-repeat on, the server repeats a held key; a client that has not
// asked otherwise gets each repeat as a release and a press of the key with
// one time stamp. Whatever the rate, however the hold began and however
// often the player pumps, the game's Key Down action (with the no-repeat
// flag, so that it runs for a press only) and its Key Up action must each
// run once a hold, and GetKeyState() must hold what the server's keymap
// (XQueryKeymap) holds. Auto-repeat off is the control: there the server
// sends what the test sends and nothing more. Skips without Xvfb.
//
// Every hold is sent through XTEST by the test's own client, each event
// flushed and done by the server before the next is sent, so that no two
// of the test's own events of a key share a time stamp.
#include <gtest/gtest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateDisplayTest.h"

namespace {

using players::Eventually;
using players::FileText;

// The keys held: their X key symbol and their SDL 1.2 key code.
struct HeldKey {
  const char* name;
  int code;
};
const HeldKey kA = {"a", 97};
const HeldKey kS = {"s", 115};
const HeldKey kKeys[] = {kA, kS};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Frames of the game's 30 a second.
constexpr int kPastFirstSecond = 40;

// The game is 320 x 240 at the screen's corner; the screen is larger.
constexpr int kOnX = 160, kOnY = 120;
constexpr int kOffX = 560, kOffY = 420;

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the game wrote last: its frame and GetKeyState()[code] of each key.
struct GameKeys {
  bool read = false;
  int frame = -1;
  int held[kKeyCount] = {};
};

GameKeys ReadGameKeysOnce(const std::string& path) {
  GameKeys keys;
  std::istringstream line(FileText(path));
  bool read = bool(line >> keys.frame);
  for (int& held : keys.held) read = read && bool(line >> held);
  keys.read = read;
  return keys;
}

// The game rewrites the file on every frame: a read can find it empty or
// cut short, for long on a busy machine.
GameKeys ReadGameKeys(const std::string& path) {
  GameKeys keys;
  Eventually([&] {
    keys = ReadGameKeysOnce(path);
    return keys.read;
  });
  return keys;
}

// The runs of the game's key actions of one key, in order: 'D' for a Key
// Down run, 'U' for a Key Up run.
std::string KeyRuns(const std::string& log, int code) {
  std::istringstream lines(log);
  std::string runs;
  for (std::string line; lines >> line;) {
    if (line.size() > 1 && std::to_string(code) == line.substr(1)) runs += line[0];
  }
  return runs;
}

// A game whose box writes, on every frame, the frame and what GetKeyState()
// says of each key held; and whose Key Down action of each key (with the
// no-repeat flag: it runs for the press, not for the game's repeats of it)
// and Key Up action add a line "D<code>" or "U<code>" to the log.
fixture::GameFileWriter KeyRunsGame(const std::string& status, const std::string& log) {
  std::string format = "%d", values = "frame";
  for (const HeldKey& key : kKeys) {
    format += " %d";
    values += ", k[" + std::to_string(key.code) + "]";
  }
  fixture::GameSpec spec = e2e::BoxRunningEveryFrame("char *k = GetKeyState(); FILE *f = fopen(\"" +
                                                     status + "\", \"w\"); fprintf(f, \"" + format +
                                                     "\\n\", " + values + "); fclose(f);");
  for (const HeldKey& key : kKeys) {
    for (bool down : {true, false}) {
      std::string line = (down ? "D" : "U") + std::to_string(key.code);
      std::string name = "run" + line;
      spec.scripts.push_back(
          {name,
           "FILE *f = fopen(\"" + log + "\", \"a\"); fprintf(f, \"" + line + "\\n\"); fclose(f);",
           {}});
      spec.actions[0].records.push_back(
          fixture::ActionRecordBuilder(kActionScriptEditor, down ? kEventKeyDown : kEventKeyUp)
              .Key(key.code, down)
              .ScriptName(name)
              .Data());
    }
  }
  spec.properties.suspendOnFocusLoss = 0;
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// The server's key repeat for a case: off, or on at a rate; a delay of 0
// keeps the rate the server started with.
struct Repeat {
  bool on;
  int delayMs;
  int intervalMs;
};

// The test's own client of the server: it sends input through XTEST, each
// event done by the server before the call returns; sets the server's key
// repeat; reads the server's keymap; and has a small window of its own, off
// the game's, to take the focus to.
class KeyboardClient {
 public:
  explicit KeyboardClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    XkbGetAutoRepeatRate(x_, XkbUseCoreKbd, &startDelay_, &startInterval_);
    XSetWindowAttributes attributes = {};
    own_ = XCreateWindow(x_, DefaultRootWindow(x_), 400, 300, 100, 80, 0, CopyFromParent,
                         InputOutput, CopyFromParent, 0, &attributes);
    XMapWindow(x_, own_);
    XSync(x_, False);
  }
  ~KeyboardClient() {
    if (x_) XCloseDisplay(x_);
  }
  KeyboardClient(const KeyboardClient&) = delete;
  KeyboardClient& operator=(const KeyboardClient&) = delete;

  bool Open() const { return x_ != nullptr; }

  void Key(const HeldKey& key, bool press) {
    XTestFakeKeyEvent(x_, KeyCodeOf(key), press ? True : False, 0);
    XSync(x_, False);
  }
  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(x_, -1, x, y, 0);
    XSync(x_, False);
  }
  void TakeFocus() {
    XSetInputFocus(x_, own_, RevertToPointerRoot, CurrentTime);
    XSync(x_, False);
  }
  // As with no window manager: the keyboard goes where the pointer is.
  void FocusFollowsPointer() {
    XSetInputFocus(x_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x_, False);
  }

  // True when the server took the setting.
  bool SetRepeat(const Repeat& repeat) {
    if (repeat.on) {
      XAutoRepeatOn(x_);
    } else {
      XAutoRepeatOff(x_);
    }
    bool rate = repeat.delayMs == 0
                    ? XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, startDelay_, startInterval_)
                    : XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, unsigned(repeat.delayMs),
                                           unsigned(repeat.intervalMs));
    XSync(x_, False);
    XKeyboardState state = {};
    XGetKeyboardControl(x_, &state);
    return rate && (state.global_auto_repeat == AutoRepeatModeOn) == repeat.on;
  }

  // Whether the server holds the key down.
  bool ServerHolds(const HeldKey& key) {
    char keymap[32] = {};
    XQueryKeymap(x_, keymap);
    KeyCode code = KeyCodeOf(key);
    return (keymap[code / 8] >> (code % 8)) & 1;
  }

 private:
  KeyCode KeyCodeOf(const HeldKey& key) { return XKeysymToKeycode(x_, XStringToKeysym(key.name)); }

  Display* x_;
  Window own_ = 0;
  unsigned startDelay_ = 660, startInterval_ = 40;
};

void OnWindow(KeyboardClient& client) { client.MovePointer(kOnX, kOnY); }
void OffWindow(KeyboardClient& client) { client.MovePointer(kOffX, kOffY); }

// One hold of a case: what it sends (check is called once while everything
// it holds is held, where the game's key state must be the server's), and
// the key action runs it must give the game, per key in kKeys order.
struct Hold {
  std::function<void(KeyboardClient&, const std::function<void()>& check)> send;
  std::string runs[kKeyCount];
};

// Pressed and released on the window: one Key Down, one Key Up.
Hold OnWindowHold(const HeldKey& key, int ms) {
  Hold hold;
  hold.send = [key, ms](KeyboardClient& client, const std::function<void()>& check) {
    client.Key(key, true);
    Wait(ms / 2);
    check();
    Wait(ms / 2);
    client.Key(key, false);
  };
  for (int i = 0; i < kKeyCount; ++i) hold.runs[i] = kKeys[i].code == key.code ? "DU" : "";
  return hold;
}

// Pressed where the window did not hear it, held on the window from there
// (the window finds the key held as it gets the keyboard, with no event),
// released on the window: one Key Up only.
Hold HoldBegunUnheard(const HeldKey& key, int ms, void (*away)(KeyboardClient&),
                      void (*back)(KeyboardClient&)) {
  Hold hold;
  hold.send = [=](KeyboardClient& client, const std::function<void()>& check) {
    away(client);
    client.Key(key, true);
    Wait(ms / 4);
    back(client);
    Wait(ms / 4);
    check();
    Wait(ms / 2);
    client.Key(key, false);
  };
  for (int i = 0; i < kKeyCount; ++i) hold.runs[i] = kKeys[i].code == key.code ? "U" : "";
  return hold;
}

void TakeFocusAway(KeyboardClient& client) { client.TakeFocus(); }
void GiveFocusBack(KeyboardClient& client) { client.FocusFollowsPointer(); }

// 'a' held, 's' pressed while it is held, 'a' released while 's' is held
// (the server repeats the key pressed last): one Key Down and one Key Up
// each.
Hold TwoKeysHold(int ms) {
  Hold hold;
  hold.send = [ms](KeyboardClient& client, const std::function<void()>& check) {
    client.Key(kA, true);
    Wait(ms / 3);
    client.Key(kS, true);
    Wait(ms / 6);
    check();
    Wait(ms / 6);
    client.Key(kA, false);
    Wait(ms / 3);
    client.Key(kS, false);
  };
  hold.runs[0] = "DU";
  hold.runs[1] = "DU";
  return hold;
}

// Taps of 'a' and 's' in turn, each held for ms, with ms between them: one
// Key Down and one Key Up a tap.
Hold BurstOfTaps(int taps, int ms) {
  Hold hold;
  hold.send = [taps, ms](KeyboardClient& client, const std::function<void()>& check) {
    for (int i = 0; i < taps; ++i) {
      const HeldKey& key = kKeys[i % kKeyCount];
      client.Key(key, true);
      Wait(ms);
      if (i == taps / 2) check();
      client.Key(key, false);
      Wait(ms);
    }
  };
  for (int i = 0; i < kKeyCount; ++i) {
    for (int tap = i; tap < taps; tap += kKeyCount) hold.runs[i] += "DU";
  }
  return hold;
}

struct RepeatCase {
  const char* what;
  Repeat repeat;
  std::vector<Hold> holds;
};

// The fast repeat of the class: 30 ms, then one repeat a millisecond.
constexpr Repeat kFast = {true, 30, 1};

std::vector<RepeatCase> Cases() {
  return {
      {"auto-repeat off (the control)",
       {false, 30, 1},
       {OnWindowHold(kA, 600), HoldBegunUnheard(kS, 600, OffWindow, OnWindow),
        HoldBegunUnheard(kA, 600, TakeFocusAway, GiveFocusBack), TwoKeysHold(600),
        BurstOfTaps(8, 40)}},
      {"the server's own rate", {true, 0, 0}, {OnWindowHold(kA, 1000), OnWindowHold(kS, 1000)}},
      {"200 ms, then 50 a second", {true, 200, 20}, {OnWindowHold(kA, 600), OnWindowHold(kS, 600)}},
      {"30 ms, then one a millisecond",
       kFast,
       {OnWindowHold(kA, 800), OnWindowHold(kS, 800), OnWindowHold(kA, 800),
        OnWindowHold(kS, 800)}},
      {"begun off the window, fast repeat",
       kFast,
       {HoldBegunUnheard(kS, 800, OffWindow, OnWindow),
        HoldBegunUnheard(kA, 800, OffWindow, OnWindow)}},
      {"begun while another client had the focus, fast repeat",
       kFast,
       {HoldBegunUnheard(kA, 800, TakeFocusAway, GiveFocusBack),
        HoldBegunUnheard(kS, 800, TakeFocusAway, GiveFocusBack)}},
      {"two keys held together, fast repeat", kFast, {TwoKeysHold(900), TwoKeysHold(900)}},
      {"a burst of taps, each held past the repeat's delay", kFast, {BurstOfTaps(16, 50)}},
  };
}

class X11KeyRepeat : public players::PrivateDisplayTest {
 protected:
  X11KeyRepeat() : PrivateDisplayTest("640x480x24", "x11-repeat") {}

  // Plays the desktop player on the game with the pointer on its window,
  // past its first second, runs the steps, and tells it to quit.
  void PlayWith(const std::function<void(KeyboardClient&)>& steps) {
    std::string game = PathOf("game.dat");
    status_ = PathOf("status");
    log_ = PathOf("runs");
    std::string done = PathOf("done");
    ASSERT_TRUE(KeyRunsGame(status_, log_).WriteTo(game));
    players::ChildRun run;
    run.argv = {TVK_PLAYER_WINDOWS, game};
    run.env = env_;
    run.cwd = directory_;
    run.timeoutSeconds = 600;
    run.quitFile = done;
    players::ChildOutcome outcome;
    std::thread child([&] { outcome = players::RunChild(run); });
    KeyboardClient client(DisplayName());
    bool playing =
        client.Open() && Eventually([&] { return ReadGameKeys(status_).frame > kPastFirstSecond; });
    EXPECT_TRUE(playing) << "no frame";
    if (playing) {
      client.FocusFollowsPointer();
      OnWindow(client);
      steps(client);
    }
    std::ofstream(done) << "done";
    child.join();
    EXPECT_FALSE(outcome.timedOut) << outcome.err;
    EXPECT_EQ(0, outcome.exitCode) << outcome.err;
    // Xvfb's XKB leaves out the releases of the repeat when asked.
    EXPECT_EQ(std::string::npos,
              outcome.err.find("cannot leave out the releases of its key repeat"))
        << outcome.err;
  }

  // Waits until the game has run a few frames since the server did what
  // was sent: every event of it has been pumped and handled by then.
  void LetTheGameCatchUp() {
    GameKeys now = ReadGameKeys(status_);
    ASSERT_TRUE(now.read) << "the game wrote nothing";
    ASSERT_TRUE(Eventually([&] { return ReadGameKeys(status_).frame > now.frame + 3; }))
        << "the game stopped";
  }

  // Every key in GetKeyState() as in the server's keymap.
  void ExpectGameKeysAsServer(KeyboardClient& client, const char* when) {
    SCOPED_TRACE(when);
    LetTheGameCatchUp();
    GameKeys game = ReadGameKeys(status_);
    for (int i = 0; i < kKeyCount; ++i)
      EXPECT_EQ(client.ServerHolds(kKeys[i]) ? 1 : 0, game.held[i])
          << "GetKeyState()[" << kKeys[i].code << "] (" << kKeys[i].name << ")";
  }

  // Sends the hold and checks the key action runs it gave the game.
  void ExpectRunsOf(KeyboardClient& client, const Hold& hold) {
    std::string log = FileText(log_);
    std::string before[kKeyCount];
    for (int i = 0; i < kKeyCount; ++i) before[i] = KeyRuns(log, kKeys[i].code);
    hold.send(client, [&] { ExpectGameKeysAsServer(client, "while held"); });
    LetTheGameCatchUp();
    log = FileText(log_);
    for (int i = 0; i < kKeyCount; ++i) {
      std::string runs = KeyRuns(log, kKeys[i].code);
      EXPECT_EQ(hold.runs[i], runs.compare(0, before[i].size(), before[i]) == 0
                                  ? runs.substr(before[i].size())
                                  : runs)
          << "the Key Down (D) and Key Up (U) runs of " << kKeys[i].name;
    }
    ExpectGameKeysAsServer(client, "after the hold");
  }

  std::string status_;
  std::string log_;
};

TEST_F(X11KeyRepeat, OneHoldGivesOneKeyDownAndOneKeyUpWhateverTheServersRepeat) {
  PlayWith([&](KeyboardClient& client) {
    for (const RepeatCase& repeatCase : Cases()) {
      SCOPED_TRACE(repeatCase.what);
      ASSERT_TRUE(client.SetRepeat(repeatCase.repeat)) << "the server did not take the repeat";
      int number = 0;
      for (const Hold& hold : repeatCase.holds) {
        SCOPED_TRACE("hold " + std::to_string(++number));
        ExpectRunsOf(client, hold);
        OnWindow(client);
        client.FocusFollowsPointer();
        if (HasFatalFailure()) return;
      }
    }
  });
}

}  // namespace
