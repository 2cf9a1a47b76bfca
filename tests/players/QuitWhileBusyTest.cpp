// A quit reaches a player that is busy with something long: loading a game
// of many game variables (at start-up, or for a script's LoadGame), pumping
// a flood of input from the window system while a script runs without end,
// or opening a full screen while another player holds the pointer.
//
// Each quit is measured from the signal to the player's end, on the clock and
// in the player's processor time, against the bounds of tests/players/
// QuitBounds.h: far from what a player takes also on a busy machine and in
// the sanitizer tree, and far from the holds these tests guard against (a
// load going on to its end for a minute, a quit never taken). The signal
// goes only once the player has said it got as far as the test waits for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuitBounds.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kMissingMenu = "/nonexistent/tvk-menu";
const std::string kPlaying = "GAME: playing ";

struct Player {
  const char* name;
  const char* path;
};
const Player kPlayers[] = {{"player-handheld", TVK_PLAYER_HANDHELD}, {"player-windows", TVK_PLAYER_WINDOWS}};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One player process, both of its streams read into one text.
class PlayerProcess {
 public:
  PlayerProcess() = default;
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;
  ~PlayerProcess() { Stop(); }

  bool Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
             const std::string& cwd) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipeFds[1], 1);
      dup2(pipeFds[1], 2);
      close(pipeFds[0]);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("TVK_LOG", "info", 1);
      setenv("TVK_DEVICE_MENU", kMissingMenu, 1);
      setenv("TVK_DIALOG_PROGRAM", "", 1);
      for (const auto& variable : env) setenv(variable.first.c_str(), variable.second.c_str(), 1);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(pipeFds[1]);
    fd_ = pipeFds[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    return pid_ > 0;
  }

  // Waits up to seconds for the sign; false when it did not come or the
  // player ended first.
  bool WaitFor(const std::function<bool()>& sign, int seconds) {
    Clock::time_point start = Clock::now();
    while (SecondsSince(start) < seconds) {
      Read();
      if (sign()) return true;
      if (Ended()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool WaitForText(const std::string& text, int seconds) {
    return WaitFor([&] { return output_.find(text) != std::string::npos; }, seconds);
  }

  // Sends the signal and waits up to timeoutSeconds for the end: the
  // seconds it took, -1 when the player did not end (it is killed then).
  // QuitCpuSeconds() then tells the processor time it took after the signal.
  double QuitAndTime(int signal, int timeoutSeconds) {
    // Ended already: nothing to signal (and kill(-1) would reach every
    // process there is).
    if (pid_ <= 0) return -1;
    double cpuAtQuit = players::CpuSecondsSoFar(pid_);
    Clock::time_point start = Clock::now();
    kill(pid_, signal);
    while (SecondsSince(start) < timeoutSeconds) {
      Read();
      if (Ended()) {
        if (cpuAtQuit >= 0) quitCpuSeconds_ = cpuSeconds_ - cpuAtQuit;
        return SecondsSince(start);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Stop();
    return -1;
  }
  // The processor time the player took from the quit signal to its end; -1
  // when it did not end by itself.
  double QuitCpuSeconds() const { return quitCpuSeconds_; }

  // The player's exit code; -1 when it did not exit by itself.
  int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  const std::string& Output() const { return output_; }
  pid_t Pid() const { return pid_; }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      pid_ = -1;
      status_ = -1;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  void Read() {
    char buffer[4096];
    for (ssize_t n; fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0;) output_.append(buffer, size_t(n));
  }
  bool Ended() {
    if (pid_ <= 0) return true;
    rusage usage = {};
    if (wait4(pid_, &status_, WNOHANG, &usage) != pid_) return false;
    cpuSeconds_ = players::CpuSecondsOf(usage);
    pid_ = -1;
    Read();
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = -1;
  double cpuSeconds_ = -1;
  double quitCpuSeconds_ = -1;
  std::string output_;
};

// True while the process holds the file open.
bool HoldsFileOpen(pid_t pid, const std::string& file) {
  char resolved[PATH_MAX] = {};
  if (!realpath(file.c_str(), resolved)) return false;
  std::string path = resolved;
  std::string directory = "/proc/" + std::to_string(pid) + "/fd/";
  for (int fd = 0; fd < 64; ++fd) {
    char target[PATH_MAX] = {};
    ssize_t n = readlink((directory + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n > 0 && path == std::string(target, size_t(n))) return true;
  }
  return false;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A game whose box runs the script when it is created.
fixture::GameFileWriter ScriptGame(const std::string& script, uint8_t fullScreen = 0) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(script, "made");
  spec.properties.fullScreen = fullScreen;
  fixture::VariableSpec x;
  x.name = "x";
  spec.variables.push_back(x);
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// A game that declares count game variables and does nothing else.
fixture::GameFileWriter ManyVariablesGame(int count) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, 0x00FC00)});
  for (int i = 0; i < count; ++i) {
    fixture::VariableSpec variable;
    variable.name = "v" + std::to_string(i);
    spec.variables.push_back(variable);
  }
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

class QuitWhileBusy : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fixture::TemporaryPath("quit-busy");
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    std::string suppressions = PathOf("leaks.supp");
    ASSERT_TRUE(players::WriteXlibLeakSuppressions(suppressions));
    leakOptions_ = {"LSAN_OPTIONS", "suppressions=" + suppressions};
  }
  void TearDown() override {
    StopServer();
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(directory_.c_str());
  }
  std::string PathOf(const std::string& name) {
    std::string path = directory_ + "/" + name;
    files_.push_back(path);
    return path;
  }

  // A private X server (skips the test when Xvfb is missing); its display.
  int StartServer() {
    std::string xvfb = players::FindXvfb();
    if (xvfb.empty()) return -1;
    int display = -1;
    server_ = players::StartXvfb(xvfb, {"-screen", "0", "640x480x24", "-nolisten", "tcp"}, 20, &display);
    return display;
  }
  void StopServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
    server_ = -1;
  }

  std::string directory_;
  std::vector<std::string> files_;
  pid_t server_ = -1;
  std::pair<std::string, std::string> leakOptions_;
};

// A game of many game variables, loaded at start-up or by a script's
// LoadGame: the quit comes while the player loads it. Each variable costs
// the load something, so a load that went on to its end took longer the
// more there were (20,000 took a minute of processor time in the release
// tree before). The quit still gives back what the load made until then,
// which takes longer the further the load got: it comes early.
TEST_F(QuitWhileBusy, AQuitEndsALoadOfManyGameVariables) {
  constexpr int kVariables = 20000;
  std::string big = PathOf("big.dat");
  ASSERT_TRUE(ManyVariablesGame(kVariables).WriteTo(big));
  std::string loading = PathOf("loading");
  std::string loader = PathOf("loader.dat");
  ASSERT_TRUE(
      ScriptGame("fclose(fopen(\"" + loading + "\", \"w\")); LoadGame(\"" + big + "\");").WriteTo(loader));
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const struct {
      const char* what;
      std::string game;
      std::function<bool(const PlayerProcess&)> loads;
    } cases[] = {
        {"at start-up", big, [&](const PlayerProcess& p) { return HoldsFileOpen(p.Pid(), big); }},
        {"through LoadGame", loader, [&](const PlayerProcess&) { return FileExists(loading); }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::remove(loading.c_str());
      PlayerProcess process;
      ASSERT_TRUE(process.Start({player.path, c.game}, {}, directory_));
      ASSERT_TRUE(process.WaitFor([&] { return c.loads(process); }, 60)) << process.Output();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      double quit = process.QuitAndTime(SIGTERM, 120);
      ASSERT_GE(quit, 0) << "still loading 120 s after the quit";
      EXPECT_EQ(0, process.ExitCode()) << process.Output();
      EXPECT_TRUE(players::QuitWithinBounds(quit, process.QuitCpuSeconds()));
    }
  }
}

// Key presses and pointer motions sent as fast as the window system takes
// them (XTEST, as a person's input arrives), for the length of the flood.
void FloodWithInput(int display, int perSecond, double seconds) {
  Display* x = XOpenDisplay((":" + std::to_string(display)).c_str());
  ASSERT_NE(nullptr, x);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor));
  KeyCode key = XKeysymToKeycode(x, XStringToKeysym("a"));
  Clock::time_point start = Clock::now();
  long sent = 0;
  for (double elapsed = 0; elapsed < seconds; elapsed = SecondsSince(start)) {
    for (long due = long(elapsed * perSecond); sent < due; ++sent) {
      XTestFakeKeyEvent(x, key, True, 0);
      XTestFakeKeyEvent(x, key, False, 0);
      XTestFakeMotionEvent(x, -1, 20 + int(sent % 280), 20 + int(sent % 200), 0);
    }
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XSync(x, False);
  XCloseDisplay(x);
}

// A script loops without end while the window gets 30,000 key presses (and
// their releases) and 30,000 pointer motions a second: the quit that
// follows ends the player promptly all the same. The handheld
// player's screen is a full screen, which takes the pointer and hides it.
TEST_F(QuitWhileBusy, AFloodOfInputDoesNotHoldAQuit) {
  int display = StartServer();
  if (server_ <= 0) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_GE(display, 0);
  std::string looping = PathOf("looping");
  std::string endless = PathOf("endless.dat");
  ASSERT_TRUE(ScriptGame("fclose(fopen(\"" + looping + "\", \"w\")); while (1) x = x + 1;").WriteTo(endless));
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", ":" + std::to_string(display)}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_VIDEO_WINDOW_POS", "0,0"},
      leakOptions_};
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    std::remove(looping.c_str());
    PlayerProcess process;
    ASSERT_TRUE(process.Start({player.path, endless}, env, directory_));
    ASSERT_TRUE(process.WaitFor([&] { return FileExists(looping); }, 60)) << process.Output();
    FloodWithInput(display, 30000, 2);
    double quit = process.QuitAndTime(SIGTERM, 120);
    ASSERT_GE(quit, 0) << "still running 120 s after the quit";
    EXPECT_EQ(0, process.ExitCode()) << process.Output();
    // The player may first take in the input queued before the quit, as
    // much as the load let pile up: its processor time is not bounded
    // apart from the clock (1.2 s in the release tree at a load of 22).
    EXPECT_TRUE(players::QuitWithinBounds(quit, process.QuitCpuSeconds(), players::kMostQuitSeconds));
  }
}

// Key presses and pointer motions sent for the given seconds as fast as the
// window system takes them, from a client of its own.
void FloodAsFastAsTaken(int display, double seconds) {
  Display* x = XOpenDisplay((":" + std::to_string(display)).c_str());
  ASSERT_NE(nullptr, x);
  KeyCode key = XKeysymToKeycode(x, XStringToKeysym("a"));
  Clock::time_point start = Clock::now();
  for (long sent = 0; SecondsSince(start) < seconds;) {
    for (int i = 0; i < 1000; ++i, ++sent) {
      XTestFakeKeyEvent(x, key, True, 0);
      XTestFakeKeyEvent(x, key, False, 0);
      XTestFakeMotionEvent(x, -1, 20 + int(sent % 280), 20 + int(sent % 200), 0);
    }
    XFlush(x);
  }
  XSync(x, False);
  XCloseDisplay(x);
}

// A script loops without end in a full screen (which takes the pointer)
// while the window system sends input as fast as it can: the quit that
// follows ends the player promptly all the same. Before, each
// pointer motion in a taken pointer walked the window system's whole queue:
// the player fell ever further behind and never got to the quit.
TEST_F(QuitWhileBusy, AnUnpacedFloodInAFullScreenDoesNotHoldAQuit) {
  constexpr double kFloodSeconds = 2;
  int display = StartServer();
  if (server_ <= 0) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_GE(display, 0);
  std::string looping = PathOf("looping");
  std::string endless = PathOf("endless.dat");
  ASSERT_TRUE(ScriptGame("fclose(fopen(\"" + looping + "\", \"w\")); while (1) x = x + 1;", 1).WriteTo(endless));
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", ":" + std::to_string(display)}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_VIDEO_WINDOW_POS", "0,0"},
      leakOptions_};
  // The handheld player's screen is always a full screen; the desktop
  // player's because the game asks for one.
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    std::remove(looping.c_str());
    PlayerProcess process;
    ASSERT_TRUE(process.Start({player.path, endless}, env, directory_));
    ASSERT_TRUE(process.WaitFor([&] { return FileExists(looping); }, 60)) << process.Output();
    FloodAsFastAsTaken(display, kFloodSeconds);
    double quit = process.QuitAndTime(SIGTERM, 120);
    ASSERT_GE(quit, 0) << "still running 120 s after the quit";
    EXPECT_EQ(0, process.ExitCode()) << process.Output();
    // The player may first take in the input queued before the quit, as
    // much as the load let pile up: its processor time is not bounded
    // apart from the clock (1.2 s in the release tree at a load of 22).
    EXPECT_TRUE(players::QuitWithinBounds(quit, process.QuitCpuSeconds(), players::kMostQuitSeconds));
  }
}

// A second player opens a full screen on a display where another full-
// screen player holds the pointer: it says so and plays in a window, and a
// quit ends it as it ends the first, within the bounds. Before, it waited
// for the pointer inside SDL until the first ended, deaf to every quit.
TEST_F(QuitWhileBusy, AFullScreenPlayerBesideAnotherPlaysInAWindow) {
  int display = StartServer();
  if (server_ <= 0) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_GE(display, 0);
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", ":" + std::to_string(display)}, {"SDL_VIDEODRIVER", "x11"}, leakOptions_};
  // The handheld player's screen is always a full screen; the desktop
  // player's when the game asks for one.
  std::string small = PathOf("small.dat");
  ASSERT_TRUE(fixture::MinimalGame().WriteTo(small));
  std::string fullScreen = PathOf("full-screen.dat");
  ASSERT_TRUE(ScriptGame("x = 1;", 1).WriteTo(fullScreen));
  const struct {
    const char* what;
    const char* path;
    std::string game;
  } seconds[] = {{"player-handheld", TVK_PLAYER_HANDHELD, small},
                 {"player-windows, a full-screen game", TVK_PLAYER_WINDOWS, fullScreen}};
  for (const auto& second : seconds) {
    SCOPED_TRACE(second.what);
    PlayerProcess first;
    ASSERT_TRUE(first.Start({TVK_PLAYER_HANDHELD, small}, env, directory_));
    ASSERT_TRUE(first.WaitForText(kPlaying, 60)) << first.Output();
    // Its own pointer, taken for its first screen, keeps its screen full.
    EXPECT_EQ(std::string::npos, first.Output().find("holds the pointer")) << first.Output();
    PlayerProcess beside;
    ASSERT_TRUE(beside.Start({second.path, second.game}, env, directory_));
    ASSERT_TRUE(beside.WaitForText(kPlaying, 30)) << "the second player never played: " << beside.Output();
    EXPECT_NE(std::string::npos, beside.Output().find("another program holds the pointer")) << beside.Output();
    double quit = beside.QuitAndTime(SIGTERM, 60);
    ASSERT_GE(quit, 0) << "still running 60 s after the quit";
    EXPECT_EQ(0, beside.ExitCode()) << beside.Output();
    EXPECT_TRUE(players::QuitWithinBounds(quit, beside.QuitCpuSeconds()));
    double firstQuit = first.QuitAndTime(SIGTERM, 60);
    EXPECT_TRUE(players::QuitWithinBounds(firstQuit, first.QuitCpuSeconds()));
    EXPECT_EQ(0, first.ExitCode()) << first.Output();
  }
}

}  // namespace
