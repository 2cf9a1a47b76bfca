// The desktop player's key state stays the keyboard's through every way the
// keyboard changes while its window hears no key event, on an X server with
// no window manager (the keyboard follows the pointer there): the pointer
// leaving the window and coming back, another client taking the focus and
// giving it back, the window unmapped and mapped again by another client
// (what a window manager does to iconify and restore it; with none,
// XIconifyWindow asks a manager that is not there and nothing happens), and
// another client's keyboard grab. After each step the game's GetKeyState(),
// as the game's every-frame script writes it, must hold what the X server's
// own keymap (XQueryKeymap) holds. Skips without Xvfb.
//
// Only the desktop player in a window: the handheld player's full screen
// holds the pointer, so neither the pointer nor another client's focus
// takes its keyboard from under it.
#include <gtest/gtest.h>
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

// The keys watched: their X key symbol and their SDL 1.2 key code.
struct WatchedKey {
  const char* name;
  int code;
};
const WatchedKey kKeys[] = {{"a", 97}, {"s", 115}, {"space", 32}, {"Left", 276}};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Frames of the game's 30 a second.
constexpr int kPastFirstSecond = 40;

// The game is 320 x 240 at the screen's corner; the screen is larger.
constexpr int kOnX = 160, kOnY = 120;
constexpr int kOffX = 560, kOffY = 420;

// How many times the game's Key Down action of the code ran so far.
int KeyDownRuns(const std::string& runs, int code) {
  std::istringstream lines(FileText(runs));
  int count = 0;
  for (int read; lines >> read;) count += read == code;
  return count;
}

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

// A game whose box writes, on every frame, the frame and what GetKeyState()
// says of each watched key; and whose Key Down action of each watched key,
// repeated on every frame the key is held, adds a line of the key's code to
// the file runs. It suspends while it has lost the focus, or plays on.
fixture::GameFileWriter KeyReportingGame(const std::string& status, const std::string& runs, bool suspends) {
  std::string format = "%d", values = "frame";
  for (const WatchedKey& key : kKeys) {
    format += " %d";
    values += ", k[" + std::to_string(key.code) + "]";
  }
  fixture::GameSpec spec = e2e::BoxRunningEveryFrame("char *k = GetKeyState(); FILE *f = fopen(\"" +
                                                     status + "\", \"w\"); fprintf(f, \"" + format +
                                                     "\\n\", " + values + "); fclose(f);");
  for (const WatchedKey& key : kKeys) {
    std::string name = "down" + std::to_string(key.code);
    spec.scripts.push_back({name, "FILE *f = fopen(\"" + runs + "\", \"a\"); fprintf(f, \"" +
                                      std::to_string(key.code) + "\\n\"); fclose(f);", {}});
    spec.actions[0].records.push_back(
        fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(key.code).ScriptName(name).Data());
  }
  spec.properties.suspendOnFocusLoss = suspends ? 1 : 0;
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// The test's own client of the server: it sends input through XTEST, reads
// the server's keymap, and has a small window of its own, off the game's,
// to take the focus to.
class OtherClient {
 public:
  explicit OtherClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = False;
    own_ = XCreateWindow(x_, DefaultRootWindow(x_), 400, 300, 100, 80, 0, CopyFromParent,
                         InputOutput, CopyFromParent, 0, &attributes);
    XMapWindow(x_, own_);
    XSync(x_, False);
  }
  ~OtherClient() {
    if (x_) XCloseDisplay(x_);
  }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool Open() const { return x_ != nullptr; }
  void Key(const char* name, bool press) {
    XTestFakeKeyEvent(x_, KeyCodeOf(name), press ? True : False, 0);
  }
  void MovePointer(int x, int y) { XTestFakeMotionEvent(x_, -1, x, y, 0); }
  void Sync() { XSync(x_, False); }
  // Whether the server holds the key down.
  bool ServerHolds(const char* name) {
    char keymap[32] = {};
    XQueryKeymap(x_, keymap);
    KeyCode code = KeyCodeOf(name);
    return (keymap[code / 8] >> (code % 8)) & 1;
  }

  void TakeFocus() { XSetInputFocus(x_, own_, RevertToPointerRoot, CurrentTime); }
  // As with no window manager: the keyboard goes where the pointer is.
  void FocusFollowsPointer() { XSetInputFocus(x_, PointerRoot, RevertToPointerRoot, CurrentTime); }
  void GiveFocusTo(Window window) { XSetInputFocus(x_, window, RevertToPointerRoot, CurrentTime); }
  bool GrabKeyboard() {
    return XGrabKeyboard(x_, own_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  }
  void UngrabKeyboard() { XUngrabKeyboard(x_, CurrentTime); }
  void Unmap(Window window) { XUnmapWindow(x_, window); }
  void Map(Window window) { XMapWindow(x_, window); }

  // The game's window: the top-level window of the game's size that is not
  // this client's; None when there is none.
  Window GameWindow() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
      XWindowAttributes attributes = {};
      if (children[i] == own_ || !XGetWindowAttributes(x_, children[i], &attributes)) continue;
      if (attributes.map_state == IsViewable && attributes.width == 320 && attributes.height == 240)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

 private:
  KeyCode KeyCodeOf(const char* name) { return XKeysymToKeycode(x_, XStringToKeysym(name)); }

  Display* x_;
  Window own_ = 0;
};

class X11KeyState : public players::PrivateDisplayTest {
 protected:
  X11KeyState() : PrivateDisplayTest("640x480x24", "x11-keys") {}

  // Plays the desktop player on the key-reporting game with the pointer on
  // its window, past the first second of play (where a focus loss does not
  // suspend a game), runs the steps, and tells it to quit.
  void PlayWith(bool suspends, const std::function<void(OtherClient&)>& steps) {
    std::string game = PathOf("game.dat");
    status_ = PathOf("status");
    runs_ = PathOf("runs");
    std::string done = PathOf("done");
    std::remove(status_.c_str());  // the last game's
    std::remove(runs_.c_str());
    ASSERT_TRUE(KeyReportingGame(status_, runs_, suspends).WriteTo(game));
    players::ChildRun run;
    run.argv = {TVK_PLAYER_WINDOWS, game};
    run.env = env_;
    run.cwd = directory_;
    run.timeoutSeconds = 600;
    run.quitFile = done;
    players::ChildOutcome outcome;
    std::thread child([&] { outcome = players::RunChild(run); });
    OtherClient client(DisplayName());
    bool playing =
        client.Open() && Eventually([&] { return ReadGameKeys(status_).frame > kPastFirstSecond; });
    EXPECT_TRUE(playing) << "no frame";
    if (playing) {
      client.MovePointer(kOnX, kOnY);
      client.Sync();
      steps(client);
    }
    std::ofstream(done) << "done";
    child.join();
    EXPECT_FALSE(outcome.timedOut) << outcome.err;
    EXPECT_EQ(0, outcome.exitCode) << outcome.err;
  }

  // Once the server has done what was sent and the game has run a few
  // frames since, every watched key is in GetKeyState() as it is in the
  // server's keymap.
  void ExpectGameKeysAsServer(OtherClient& client, const std::string& when) {
    SCOPED_TRACE(when);
    client.Sync();
    GameKeys before = ReadGameKeys(status_);
    ASSERT_TRUE(before.read) << "the game wrote nothing";
    ASSERT_TRUE(Eventually([&] { return ReadGameKeys(status_).frame > before.frame + 3; }))
        << "the game stopped";
    GameKeys game = ReadGameKeys(status_);
    ASSERT_TRUE(game.read) << "the game wrote nothing";
    for (int i = 0; i < kKeyCount; ++i)
      EXPECT_EQ(client.ServerHolds(kKeys[i].name) ? 1 : 0, game.held[i])
          << "GetKeyState()[" << kKeys[i].code << "] (" << kKeys[i].name << ")";
    // And the frames that follow repeat no Key Down action of a key the
    // server does not hold.
    int runs[kKeyCount];
    for (int i = 0; i < kKeyCount; ++i) runs[i] = KeyDownRuns(runs_, kKeys[i].code);
    ASSERT_TRUE(Eventually([&] { return ReadGameKeys(status_).frame > game.frame + 3; })) << "the game stopped";
    for (int i = 0; i < kKeyCount; ++i)
      if (!client.ServerHolds(kKeys[i].name))
        EXPECT_EQ(runs[i], KeyDownRuns(runs_, kKeys[i].code))
            << "the Key Down action of " << kKeys[i].name << " repeated with the key up";
  }

  std::string status_;
  std::string runs_;
};

// A step ends with the pointer on the game's window and the keyboard going
// to it; key is the key it presses or releases unheard, held
// says whether the server holds it after the step.
// Mapped again under the pointer, a window gets no focus from a server
// without a window manager: a game that suspends stays suspended, and the
// step is not one for it.
struct Step {
  const char* what;
  const char* key;
  bool held;
  std::function<void(OtherClient&, const char* key)> run;
  bool givesFocusBack = true;
};

void Off(OtherClient& client) {
  client.MovePointer(kOffX, kOffY);
  client.Sync();
}
void On(OtherClient& client) {
  client.MovePointer(kOnX, kOnY);
  client.Sync();
}

// Unmaps the game's window for what happens meanwhile, and maps it again.
void Unmapped(OtherClient& client, const std::function<void()>& meanwhile) {
  Window game = client.GameWindow();
  ASSERT_NE(game, Window(None)) << "the game's window was not found";
  client.Unmap(game);
  client.Sync();
  meanwhile();
  client.Map(game);
  client.Sync();
}

// Another client holds the keyboard for what happens meanwhile.
void Grabbed(OtherClient& client, const std::function<void()>& meanwhile) {
  ASSERT_TRUE(client.GrabKeyboard()) << "the keyboard could not be grabbed";
  client.Sync();
  meanwhile();
  client.UngrabKeyboard();
  client.Sync();
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"pressed on the window, released off it", "a", false,
       [](OtherClient& c, const char* key) {
         c.Key(key, true);
         Off(c);
         c.Key(key, false);
         On(c);
       }},
      {"pressed off the window, held as the pointer enters", "s", true,
       [](OtherClient& c, const char* key) {
         Off(c);
         c.Key(key, true);
         On(c);
       }},
      {"released while another client has the focus, given back to the pointer", "space", false,
       [](OtherClient& c, const char* key) {
         c.Key(key, true);
         c.Sync();
         c.TakeFocus();
         c.Sync();
         c.Key(key, false);
         c.FocusFollowsPointer();
       }},
      {"pressed while another client has the focus, given back to the game's window", "Left", true,
       [](OtherClient& c, const char* key) {
         Window game = c.GameWindow();
         ASSERT_NE(game, Window(None)) << "the game's window was not found";
         c.TakeFocus();
         c.Sync();
         c.Key(key, true);
         c.GiveFocusTo(game);
         c.Sync();
       }},
      {"held on the window while another client has the focus", "Left", true,
       [](OtherClient& c, const char* key) {
         c.Key(key, true);
         c.Sync();
         c.TakeFocus();
         c.Sync();
         c.FocusFollowsPointer();
       }},
      {"released while the window is unmapped", "a", false,
       [](OtherClient& c, const char* key) {
         c.Key(key, true);
         c.Sync();
         Unmapped(c, [&] { c.Key(key, false); });
       },
       false},
      {"pressed while the window is unmapped", "s", true,
       [](OtherClient& c, const char* key) { Unmapped(c, [&] { c.Key(key, true); }); }, false},
      {"released while another client holds the keyboard", "space", false,
       [](OtherClient& c, const char* key) {
         c.Key(key, true);
         c.Sync();
         Grabbed(c, [&] { c.Key(key, false); });
       }},
      {"pressed while another client holds the keyboard", "Left", true,
       [](OtherClient& c, const char* key) { Grabbed(c, [&] { c.Key(key, true); }); }},
  };
  return steps;
}

// Each step, then the key released (when held) and tapped on the window:
// the game's key state is the server's after each. In a game that plays on
// when it loses the focus, and in one that suspends (whose actors are told
// on resuming that the keys they had down went up: the key state stays the
// keyboard's).
TEST_F(X11KeyState, FollowsTheKeyboardChangedWhileTheWindowHearsNoKey) {
  for (bool suspends : {false, true}) {
    SCOPED_TRACE(suspends ? "a game that suspends" : "a game that plays on");
    PlayWith(suspends, [&](OtherClient& client) {
      ExpectGameKeysAsServer(client, "at the start");
      for (const Step& step : Steps()) {
        if (suspends && !step.givesFocusBack) continue;
        SCOPED_TRACE(step.what);
        step.run(client, step.key);
        if (HasFatalFailure()) return;
        ASSERT_EQ(step.held, client.ServerHolds(step.key))
            << "the step did not leave the key as meant";
        ExpectGameKeysAsServer(client, "after the step");
        if (step.held) {
          client.Key(step.key, false);
          ExpectGameKeysAsServer(client, "released on the window");
        }
        client.Key(step.key, true);
        ExpectGameKeysAsServer(client, "pressed again on the window");
        client.Key(step.key, false);
        ExpectGameKeysAsServer(client, "released again on the window");
        client.FocusFollowsPointer();
      }
    });
  }
}

}  // namespace
