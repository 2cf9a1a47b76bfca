// The desktop player in a real X window, on a private virtual X server
// (Xvfb): player-windows plays a fixture game and the window's pixels, read
// from the server's screen dump, equal the headless harness's frame of the
// same game (still from its second frame on: two canvas boxes that the load
// region brings in, so any frame past that is the same frame in both runs);
// and a quit ends it while a script loops without end under a pile of
// pointer motions. Skips when Xvfb is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/harness/HeadlessGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuitBounds.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The frame of the headless run compared: the boxes show from frame 2.
constexpr int kComparedFrame = 5;

// A canvas actor of the game at (x, y) of the world, w x h, one opaque
// colour 0xRRGGBB. Colours of 5-6-5 bits so that every screen depth shows
// them alike.
fixture::ActorRecordSpec Box(const std::string& name, int x, int y, int w, int h, uint32_t colour) {
  fixture::ActorRecordSpec box;
  box.name = name;
  box.kind = 1;
  box.width = w;
  box.height = h;
  box.originX = x;
  box.originY = y;
  fixture::Bytes pixels;
  for (int i = 0; i < w * h; ++i) {
    pixels.push_back(uint8_t(colour));
    pixels.push_back(uint8_t(colour >> 8));
    pixels.push_back(uint8_t(colour >> 16));
    pixels.push_back(255);
  }
  box.canvasPixels = fixture::BitmapRecord(0, w, h, pixels, fixture::Codec::kLzo, true);
  return box;
}

// A still game of 320 x 240: the view at the origin, a grey background and
// two boxes in one load region.
fixture::GameSpec StillGame() {
  fixture::GameSpec spec;
  spec.properties.background = 0x304860;
  spec.properties.suspendOnFocusLoss = 0;  // no window manager gives focus
  fixture::ActorRecordSpec view;
  view.name = "view";
  view.kind = 3;
  view.width = kWidth;
  view.height = kHeight;
  spec.actors.push_back(view);
  fixture::RegionSpec region;
  region.x = -100;
  region.y = -100;
  region.width = 520;
  region.height = 440;
  for (const fixture::ActorRecordSpec& box :
       {Box("red", 10, 20, 30, 40, 0xF80000), Box("green", 200, 100, 64, 48, 0x00FC00),
        Box("blue", 150, 190, 16, 8, 0x0000F8)}) {
    spec.actors.push_back(box);
    region.names.push_back(box.name + ".0");
  }
  spec.regions.push_back(region);
  return spec;
}

// The top-left w x h of an X screen dump (XWD, as Xvfb -fbdir keeps it) as
// 0xRRGGBB pixels; false while the dump cannot be read or is too small.
bool ReadScreenDump(const std::string& path, int w, int h, std::vector<uint32_t>* out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) data.insert(data.end(), buffer, buffer + n);
  std::fclose(file);
  if (data.size() < 100) return false;
  auto field = [&](int index) {
    const uint8_t* p = &data[size_t(index) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
  if (bitsPerPixel != 32 || width < uint32_t(w) || height < uint32_t(h)) return false;
  const uint64_t offset = uint64_t(headerSize) + uint64_t(colours) * 12;
  if (offset + uint64_t(bytesPerLine) * uint32_t(h) > data.size()) return false;
  auto channel = [](uint32_t value, uint32_t mask) {
    if (!mask) return 0u;
    while (!(mask & 1)) {
      mask >>= 1;
      value >>= 1;
    }
    return value & mask & 0xFF;
  };
  out->assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &data[offset + uint64_t(y) * bytesPerLine + uint64_t(x) * 4];
      uint32_t value = byteOrder == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                      : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      (*out)[size_t(y) * w + x] =
          channel(value, redMask) << 16 | channel(value, greenMask) << 8 | channel(value, blueMask);
    }
  return true;
}

// Pixels compared at 5-6-5 bits: the headless screen and the window may
// differ in depth, and widen the same colour's low bits differently.
uint32_t At565(uint32_t rgb) { return rgb & 0xF8FCF8; }

int CountDifferences(const harness::Screen& expected, const std::vector<uint32_t>& shown, std::string* first) {
  int differences = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      uint32_t want = At565(expected.At(x, y)), got = At565(shown[size_t(y) * expected.width + x]);
      if (want == got) continue;
      if (differences++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): expected %06X, shown %06X", x, y, want, got);
        *first = text;
      }
    }
  return differences;
}

// The still game, its red box running a script that never ends once it is
// created.
fixture::GameSpec EndlessScriptGame() {
  fixture::GameSpec spec = StillGame();
  fixture::VariableSpec x;
  x.name = "x";
  spec.variables.push_back(x);
  spec.scripts.push_back({"endless", "while (1) x = x + 1;", {}});
  fixture::ActionTable table;
  table.name = "red";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("endless").Data());
  spec.actions.push_back(table);
  return spec;
}

// An X connection of the test's own, which plays the user: pointer motions
// and the window manager's close request.
class XUser {
 public:
  explicit XUser(int display) : x_(XOpenDisplay((":" + std::to_string(display)).c_str())) {}
  ~XUser() {
    if (x_) XCloseDisplay(x_);
  }
  bool Connected() const { return x_ != nullptr; }

  // Moves the pointer count times over the screen's top left, where the
  // player's window lies, each time to a new place: the server reports each
  // move to the window as a user's motion.
  void MovePointer(int count) {
    for (int i = 0; i < count; ++i) XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, 10 + i % 300, 10 + i / 300);
    XSync(x_, False);
  }
  // What a window manager sends when a window's close button is pressed,
  // sent to every top-level window (the player's are the only ones).
  void PressCloseButton() {
    Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(x_, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      XEvent close = {};
      close.xclient.type = ClientMessage;
      close.xclient.window = children[i];
      close.xclient.message_type = protocols;
      close.xclient.format = 32;
      close.xclient.data.l[0] = long(deleteWindow);
      close.xclient.data.l[1] = CurrentTime;
      XSendEvent(x_, children[i], False, NoEventMask, &close);
    }
    if (children) XFree(children);
    XSync(x_, False);
  }

 private:
  Display* x_;
};

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = players::FindXvfb();
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed: the desktop player's window is not checked";
    directory_ = fixture::TemporaryPath("desktop-window");
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
  }
  void TearDown() override {
    StopProcess(&player_);
    StopProcess(&server_);
    if (errFd_ >= 0) close(errFd_);
    if (directory_.empty()) return;
    for (const char* name : {"/game.dat", "/Xvfb_screen0", "/leaks.supp"})
      std::remove((directory_ + name).c_str());
    rmdir(directory_.c_str());
  }

  static void StopProcess(pid_t* pid) {
    if (*pid <= 0) return;
    kill(*pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(*pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(*pid, &status, WNOHANG) == 0) {
      kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
    }
    *pid = -1;
  }

  // A private X server whose screen lives in directory_/Xvfb_screen0 (the
  // server picks a free display number itself and tells it once it is
  // ready); the display number, or -1.
  int StartServer() {
    int display = -1;
    server_ = players::StartXvfb(
        xvfb_, {"-screen", "0", "640x480x24", "-fbdir", directory_, "-nolisten", "tcp"}, 20, &display);
    return display;
  }

  // player-windows on the display, its messages read through errFd_.
  bool StartPlayer(int display, const std::string& game) {
    int errPipe[2];
    if (pipe(errPipe) != 0) return false;
    player_ = fork();
    if (player_ == 0) {
      close(errPipe[0]);
      // Both streams, so that nothing the player says is missed.
      dup2(errPipe[1], 2);
      dup2(errPipe[1], 1);
      setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("SDL_VIDEO_WINDOW_POS", "0,0", 1);
      setenv("TVK_LOG", "info", 1);
      // Xlib keeps a few strings until the process ends; in a sanitizer
      // build the leak checker is told so, and checks the rest.
      setenv("LSAN_OPTIONS", ("suppressions=" + directory_ + "/leaks.supp").c_str(), 1);
      execl(TVK_PLAYER_WINDOWS, TVK_PLAYER_WINDOWS, game.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(errPipe[1]);
    errFd_ = errPipe[0];
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    return true;
  }

  // Starts the player and waits until it plays: one start is enough, also
  // on a server that resets whenever its last client leaves.
  bool StartPlayerAndWaitUntilItPlays(int display, const std::string& game) {
    if (!StartPlayer(display, game)) return false;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      DrainErrors();
      if (errors_.find("GAME: playing ") != std::string::npos) return true;
      if (PlayerExited()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Reads what the player wrote on standard error so far.
  void DrainErrors() {
    char buffer[4096];
    for (ssize_t n; (n = read(errFd_, buffer, sizeof buffer)) > 0;) errors_.append(buffer, size_t(n));
  }
  bool PlayerExited() {
    int status = 0;
    if (player_ <= 0 || waitpid(player_, &status, WNOHANG) != player_) return false;
    player_ = -1;
    DrainErrors();
    errors_ += "(the player ended with status " + std::to_string(status) + ")\n";
    return true;
  }

  // Waits up to timeoutSeconds for the player to end; the seconds it took
  // and its status, or -1 when it did not end (it is killed then).
  // *cpuSeconds: the processor time the player took in all.
  double SecondsUntilThePlayerEnds(int timeoutSeconds, int* status, double* cpuSeconds) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(timeoutSeconds)) {
      DrainErrors();
      rusage usage = {};
      if (wait4(player_, status, WNOHANG, &usage) == player_) {
        *cpuSeconds = players::CpuSecondsOf(usage);
        player_ = -1;
        DrainErrors();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    StopProcess(&player_);
    return -1;
  }

  std::string xvfb_;
  std::string directory_;
  pid_t server_ = -1;
  pid_t player_ = -1;
  int errFd_ = -1;
  std::string errors_;
};

TEST_F(DesktopWindowTest, TheWindowShowsTheHeadlessFrame) {
  const std::string game = directory_ + "/game.dat";
  fixture::GameFileWriter writer;
  writer.Game(StillGame());
  ASSERT_TRUE(writer.WriteTo(game));

  harness::RunOptions options;
  options.gameFile = game;
  options.frames = kComparedFrame;
  options.capture = {kComparedFrame};
  harness::RunResult headless = harness::RunHeadless(options);
  ASSERT_TRUE(headless.opened) << headless.output;
  ASSERT_EQ(headless.screens.count(kComparedFrame), 1u);
  const harness::Screen& expected = headless.screens[kComparedFrame];
  ASSERT_EQ(expected.width, kWidth);
  ASSERT_EQ(expected.height, kHeight);
  // The frame holds what the game defines (the test would pass trivially
  // on two blank screens otherwise).
  EXPECT_EQ(At565(expected.At(10, 20)), 0xF80000u);
  EXPECT_EQ(At565(expected.At(263, 147)), 0x00FC00u);
  EXPECT_EQ(At565(expected.At(0, 0)), 0x304860u);

  ASSERT_TRUE(players::WriteXlibLeakSuppressions(directory_ + "/leaks.supp"));

  const int display = StartServer();
  ASSERT_GE(display, 0) << "Xvfb is installed but did not start";
  ASSERT_TRUE(StartPlayerAndWaitUntilItPlays(display, game)) << "the player did not play:\n" << errors_;

  // The window shows the frame once the player plays; until then (or when
  // it never does) the last difference is reported.
  std::string firstDifference = "no screen dump yet";
  std::vector<uint32_t> shown;
  int differences = -1;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    DrainErrors();
    if (PlayerExited()) break;
    if (ReadScreenDump(directory_ + "/Xvfb_screen0", kWidth, kHeight, &shown)) {
      differences = CountDifferences(expected, shown, &firstDifference);
      if (differences == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (differences != 0) {
    // Both pictures kept for a look.
    const std::string kept = ::testing::TempDir() + "desktop-window-";
    expected.WriteBmp(kept + "headless.bmp");
    harness::Screen window;
    window.width = kWidth;
    window.height = kHeight;
    window.pixels = shown;
    if (!shown.empty()) window.WriteBmp(kept + "window.bmp");
    ADD_FAILURE() << differences << " pixels differ, first at " << firstDifference << " (pictures: " << kept
                  << "headless.bmp, " << kept << "window.bmp)\nplayer's messages:\n" << errors_;
  }

  // Closing the player ends it normally.
  ASSERT_GT(player_, 0) << "the player ended by itself:\n" << errors_;
  kill(player_, SIGTERM);
  int status = 0;
  waitpid(player_, &status, 0);
  player_ = -1;
  DrainErrors();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << errors_;
}

// A quit ends the player while the game's script loops without end and 500
// pointer motions over the window have come in meanwhile: SIGTERM, and the
// window's close button. The motions would fill SDL's event queue (it holds
// 127 events) and leave the quit no room; before, neither ended the player.
// The quit is bounded as in tests/players/QuitBounds.h.
TEST_F(DesktopWindowTest, AQuitEndsAnEndlessScriptUnderPointerMotions) {
  constexpr int kMotions = 500;
  const std::string game = directory_ + "/game.dat";
  fixture::GameFileWriter writer;
  writer.Game(EndlessScriptGame());
  ASSERT_TRUE(writer.WriteTo(game));
  ASSERT_TRUE(players::WriteXlibLeakSuppressions(directory_ + "/leaks.supp"));
  const int display = StartServer();
  ASSERT_GE(display, 0) << "Xvfb is installed but did not start";
  XUser user(display);
  ASSERT_TRUE(user.Connected());

  const struct {
    const char* what;
    bool closeButton;
  } cases[] = {{"SIGTERM after the motions", false}, {"the close button after the motions", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    if (errFd_ >= 0) close(errFd_);
    errFd_ = -1;
    ASSERT_TRUE(StartPlayerAndWaitUntilItPlays(display, game)) << "the player did not play:\n" << errors_;
    // The box is created in the first frames; its script then loops.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    user.MovePointer(kMotions);
    // The player looks at the window's events every 100 ms while the
    // script runs: by now it has taken in the motions.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuAtQuit = players::CpuSecondsSoFar(player_);
    if (c.closeButton) {
      user.PressCloseButton();
    } else {
      kill(player_, SIGTERM);
    }
    int status = 0;
    double cpuSeconds = -1;
    double seconds = SecondsUntilThePlayerEnds(30, &status, &cpuSeconds);
    if (seconds < 0) {
      ADD_FAILURE() << "the player did not end:\n" << errors_;
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << errors_;
    EXPECT_NE(errors_.find("Script stopped: quit requested"), std::string::npos) << errors_;
    EXPECT_TRUE(players::QuitWithinBounds(seconds, cpuAtQuit >= 0 ? cpuSeconds - cpuAtQuit : -1));
  }
}

}  // namespace
