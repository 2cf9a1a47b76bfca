// A quit ends the process within a couple of seconds whatever holds its main
// thread, and nothing the player must say waits for a reader. Each case is a
// hold that lasts for ever without the quit watchdog (or the display's answer
// limit, or the non-blocking message writer): a script held in `open` of a
// named pipe nobody writes, an X server that stops answering in play, a
// display that takes the connection and never answers (without a quit, and
// with one that comes while the player waits for it), and a standard error
// or output that is a full pipe nobody reads. The bound, 10 s, is far from
// both: the fixed player ends within about a second (the watchdog's grace)
// or ten (the display's answer limit), the faulty one not in the minute it
// is given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;
using players::kSaysItRuns;
using players::QuitExitCode;

constexpr double kMostSecondsToEnd = 10;
constexpr int kHoldTimeoutSeconds = 60;

bool WriteGame(const std::string& path, const std::string& script) {
  fixture::GameFileWriter writer;
  writer.Game(e2e::BoxRunningOnCreate(script));
  return writer.WriteTo(path);
}

class QuitWatchdogTest : public players::GameFolderTest {
 protected:
  QuitWatchdogTest() : GameFolderTest("quit-watchdog") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    std::string suppressions = PathOf("leaks.supp");
    ASSERT_TRUE(players::WriteXlibLeakSuppressions(suppressions));
    leakOptions_ = {"LSAN_OPTIONS", "suppressions=" + suppressions};
  }
  ChildRun QuitOnceRunning(const Program& program, const std::string& game) const {
    ChildRun run = players::QuitOnceRunning(program, game, directory_, 300, kHoldTimeoutSeconds);
    run.env.push_back(leakOptions_);
    return run;
  }

  std::pair<std::string, std::string> leakOptions_;
};

void ExpectEndedInTime(const ChildOutcome& outcome, int exitCode) {
  players::ExpectQuitExit(outcome, exitCode);
  ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "never signalled\n" << outcome.err.substr(0, 2000);
  EXPECT_LT(outcome.secondsFromQuitToEnd, kMostSecondsToEnd);
}

// ---- A library call that waits -------------------------------------------

// The script opens a named pipe of the game's folder that nobody writes, a
// library call that would wait for a writer for ever: it is refused at once
// (said as such), so nothing holds the script, and the endless loop after it
// ends with the quit in time. The headless tool still says its summary.
TEST_F(QuitWatchdogTest, AQuitEndsAScriptHeldInALibraryCall) {
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  const std::string game = PathOf("held.dat");
  ASSERT_TRUE(WriteGame(game, "int k = 0;\nFILE *f;\n" + kSaysItRuns + "f = fopen(\"pipe\", \"r\");\nwhile (1) k++;"));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ChildOutcome outcome = players::RunChild(QuitOnceRunning(program, game));
    ExpectEndedInTime(outcome, QuitExitCode(program));
    EXPECT_NE(outcome.err.find("refused: it is a FIFO"), std::string::npos) << outcome.err;
    if (program.headless) {
      EXPECT_NE(outcome.err.find("; interrupted (SIGTERM) at frame "), std::string::npos) << outcome.err;
    }
  }
}

// ---- An X server that stops answering in play ------------------------------

// A private Xvfb; the players play on it until it is stopped (SIGSTOP), and
// the quit comes after: drawing, the event pump and SDL's shut-down
// (XSync) all wait for the server's answer.
TEST_F(QuitWatchdogTest, AQuitEndsAPlayerWhoseXServerStoppedAnswering) {
  std::string xvfb = players::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string game = PathOf("endless.dat");
  ASSERT_TRUE(WriteGame(game, kSaysItRuns));
  for (const Program& program : kPrograms) {
    if (program.headless) continue;
    SCOPED_TRACE(program.name);
    int display = -1;
    pid_t server = players::StartXvfb(xvfb, {"-screen", "0", "640x480x24", "-nolisten", "tcp"}, 20, &display);
    ASSERT_GT(server, 0);
    ASSERT_GE(display, 0);
    ChildRun run = QuitOnceRunning(program, game);
    run.env.push_back({"DISPLAY", ":" + std::to_string(display)});
    run.env.push_back({"SDL_VIDEODRIVER", "x11"});
    run.quitDelayMs = 800;
    // The server stops between the script's sign and the quit.
    std::atomic<bool> done(false);
    std::thread stopper([&] {
      while (!done && access(run.quitFile.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(server, SIGSTOP);
    });
    ChildOutcome outcome = players::RunChild(run);
    done = true;
    stopper.join();
    kill(server, SIGCONT);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ExpectEndedInTime(outcome, 0);
  }
}

// ---- A display that takes the connection and never answers -----------------

// A listening socket where an X server's would be, that accepts every
// connection and never says a word; `connected` appears at the first one.
class SilentDisplay {
 public:
  explicit SilentDisplay(const std::string& connected) : connected_(connected) {
    for (int number = 4000 + getpid() % 1000; number < 6000 && fd_ < 0; ++number) {
      std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      if (access(path.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) continue;
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 16) == 0) {
        fd_ = fd;
        path_ = path;
        number_ = number;
      } else {
        close(fd);
      }
    }
    if (fd_ >= 0) acceptor_ = std::thread([this] { Accept(); });
  }
  ~SilentDisplay() {
    if (fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    close(fd_);
    for (int client : clients_) close(client);
    unlink(path_.c_str());
  }
  // ":N", empty when no socket could be made.
  std::string Name() const { return fd_ < 0 ? "" : ":" + std::to_string(number_); }

 private:
  void Accept() {
    for (;;) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      clients_.push_back(client);
      close(open(connected_.c_str(), O_WRONLY | O_CREAT, 0600));
    }
  }

  std::string connected_;
  std::string path_;
  int number_ = -1;
  int fd_ = -1;
  std::thread acceptor_;
  std::vector<int> clients_;
};

// Without a quit, the player gives the display a few seconds and ends as
// without one; a quit while it waits is a quit: exit code 0, and the
// handheld's menu program runs.
TEST_F(QuitWatchdogTest, ADisplayThatNeverAnswersEndsThePlayer) {
  if (access("/tmp/.X11-unix", W_OK) != 0) GTEST_SKIP() << "no folder for X sockets";
  const std::string connected = PathOf("connected");
  SilentDisplay silent(connected);
  ASSERT_NE(silent.Name(), "");
  const std::string game = PathOf("game.dat");
  ASSERT_TRUE(WriteGame(game, kSaysItRuns));
  const std::string menu = PathOf("menu.sh");
  const std::string menuRan = PathOf("menu-ran");
  FILE* script = std::fopen(menu.c_str(), "w");
  ASSERT_NE(script, nullptr);
  std::fprintf(script, "#!/bin/sh\necho ran > '%s'\nexit 0\n", menuRan.c_str());
  std::fclose(script);
  ASSERT_EQ(chmod(menu.c_str(), 0700), 0);
  for (const Program& program : kPrograms) {
    if (program.headless) continue;
    for (bool quit : {false, true}) {
      SCOPED_TRACE(std::string(program.name) + (quit ? ", a quit while it waits" : ", no quit"));
      std::remove(menuRan.c_str());
      std::remove(connected.c_str());
      ChildRun run = players::PlayingRun(program, game);
      run.cwd = directory_;
      run.env.push_back({"DISPLAY", silent.Name()});
      run.env.push_back(leakOptions_);
      for (auto& variable : run.env)
        if (variable.first == "SDL_VIDEODRIVER") variable.second = "x11";
      run.timeoutSeconds = kHoldTimeoutSeconds;
      if (quit) {
        // The menu program replaces the player, so its exit code is the
        // menu's: without a quit the player's own 255 is looked at.
        run.env.push_back({"TVK_DEVICE_MENU", menu});
        run.quitFile = connected;
        run.quitDelayMs = 200;
      }
      const auto start = std::chrono::steady_clock::now();
      ChildOutcome outcome = players::RunChild(run);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      if (quit) {
        ExpectEndedInTime(outcome, 0);
        EXPECT_EQ(access(menuRan.c_str(), F_OK) == 0, std::string(program.name) == "player-handheld");
      } else {
        EXPECT_EQ(outcome.exitCode, 255);
        EXPECT_NE(outcome.err.find("Couldn't initialize SDL: the display " + silent.Name() + " does not answer"),
                  std::string::npos)
            << outcome.err;
        EXPECT_LT(seconds, 2 * kMostSecondsToEnd);
      }
    }
  }
}

// ---- Standard error or output a full pipe ----------------------------------

struct FullStreamOutcome {
  bool ended = false;
  int exitCode = -1;
  int signal = 0;
};

// Runs the program with the stream (1 or 2) a pipe filled to the brim that
// nobody reads, the other thrown away; ended is false when it is still
// running after the timeout (then it is killed).
FullStreamOutcome RunWithFullStream(const std::vector<std::string>& argv,
                                    const std::vector<std::pair<std::string, std::string>>& env, int stream) {
  FullStreamOutcome outcome;
  int ends[2];
  if (pipe(ends) != 0) return outcome;
  int filler = open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), O_WRONLY | O_NONBLOCK);
  const std::string page(4096, '.');
  while (filler >= 0 && write(filler, page.data(), page.size()) > 0) {
  }
  while (filler >= 0 && write(filler, page.data(), 1) > 0) {
  }
  if (filler >= 0) close(filler);
  pid_t child = fork();
  if (child == 0) {
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, stream == 1 ? 2 : 1);
    dup2(ends[1], stream);
    close(ends[0]);
    for (const auto& variable : env) setenv(variable.first.c_str(), variable.second.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(ends[1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() - start > std::chrono::seconds(kHoldTimeoutSeconds)) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      close(ends[0]);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(ends[0]);
  outcome.ended = true;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// The message of a player without a game ("[Error] No game to play: ...")
// on the desktop's full standard error and the handheld's full standard
// output, and the headless tool's summary on a full standard error: each
// program ends as it would with someone reading.
TEST_F(QuitWatchdogTest, AFullStreamNeverHoldsWhatThePlayerMustSay) {
  const std::string game = PathOf("short.dat");
  ASSERT_TRUE(WriteGame(game, kSaysItRuns));
  const std::vector<std::pair<std::string, std::string>> env = {
      {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"TVK_DEVICE_MENU", ""}, {"TVK_DIALOG_PROGRAM", ""},
      leakOptions_};
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int stream;
    int exitCode;
  };
  const Case cases[] = {
      {"player-windows without a game, standard error full", {TVK_PLAYER_WINDOWS}, 2, 1},
      {"player-handheld without a game, standard output full", {TVK_PLAYER_HANDHELD}, 1, 1},
      {"tvk-headless's summary, standard error full", {TVK_HEADLESS, game, "-", "3"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    FullStreamOutcome outcome = RunWithFullStream(c.argv, env, c.stream);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(outcome.ended) << "still running " << kHoldTimeoutSeconds << " s after its start";
    if (!outcome.ended) continue;
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_LT(seconds, 3 * kMostSecondsToEnd);
  }
}

}  // namespace
