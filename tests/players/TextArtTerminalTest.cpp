// A game drawn as text art in its terminal (SDL_VIDEODRIVER=caca) ends on
// Ctrl-C typed in the terminal and on SIGTERM as under every other video
// driver: as a quit request, which stops a script that never ends, then exit
// code 0, the terminal given back as it was. Each of the text library's
// terminal drivers sets the terminal up its own way. Skips where SDL has no
// caca driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"

namespace {

using players::CountOccurrences;

// The file the game's script writes before it loops: the sign that the
// script runs.
const char* const kRunningMark = "running";

struct TerminalRun {
  std::string player;
  std::string game;
  std::string cacaDriver;  // the text library's terminal driver
  bool typeCtrlC = false;  // else SIGTERM
  std::string runningMark;
};

struct TerminalOutcome {
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  bool quitSent = false;
  std::string err;
  termios terminalAfter = {};
};

[[noreturn]] void ExecOnTerminal(const TerminalRun& run, int terminal, int errPipe[2]) {
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, 0);
  dup2(terminal, 1);
  dup2(errPipe[1], 2);
  close(errPipe[0]);
  setenv("SDL_VIDEODRIVER", "caca", 1);
  setenv("CACA_DRIVER", run.cacaDriver.c_str(), 1);
  setenv("TERM", "xterm", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TVK_LOG", "info", 1);
  setenv("TVK_DEVICE_MENU", "/nonexistent/tvk-menu", 1);
  setenv("TVK_DIALOG_PROGRAM", "", 1);
  // The text library would draw in a window on a display.
  unsetenv("DISPLAY");
  execl(run.player.c_str(), run.player.c_str(), run.game.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

bool Drain(int fd, std::string* into) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0 && into) into->append(buffer, size_t(n));
  return n > 0;
}

// The player on a terminal of its own (standard input and output; standard
// error on a pipe, read apart from the text art), asked to quit once its
// script said that it runs.
TerminalOutcome RunOnTerminal(const TerminalRun& run, const termios& settings) {
  TerminalOutcome outcome;
  int master = -1;
  int terminal = -1;
  winsize size = {24, 80, 0, 0};
  termios given = settings;
  int errPipe[2];
  if (openpty(&master, &terminal, nullptr, &given, &size) != 0) return outcome;
  if (pipe(errPipe) != 0) return outcome;
  pid_t child = fork();
  if (child == 0) ExecOnTerminal(run, terminal, errPipe);
  close(errPipe[1]);
  const auto start = std::chrono::steady_clock::now();
  bool errOpen = true;
  while (errOpen) {
    pollfd fds[2] = {{master, POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    poll(fds, 2, 20);
    // The text art itself is not looked at, only read so that the
    // player never waits on a full terminal.
    if (fds[0].revents & POLLIN) Drain(master, nullptr);
    if (fds[1].revents) errOpen = Drain(errPipe[0], &outcome.err);
    struct stat mark;
    if (!outcome.quitSent && stat(run.runningMark.c_str(), &mark) == 0) {
      if (run.typeCtrlC) {
        EXPECT_EQ(write(master, "\x03", 1), 1);
      } else {
        kill(child, SIGTERM);
      }
      outcome.quitSent = true;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  tcgetattr(terminal, &outcome.terminalAfter);
  close(errPipe[0]);
  close(terminal);
  close(master);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// A terminal as a shell leaves it: lines, echo, and Ctrl-C as interrupt.
termios ShellTerminal() {
  termios settings = {};
  settings.c_iflag = ICRNL | IXON;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD | B38400;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VQUIT] = 0x1c;
  settings.c_cc[VERASE] = 0x7f;
  settings.c_cc[VKILL] = 0x15;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VSUSP] = 0x1a;
  settings.c_cc[VMIN] = 1;
  return settings;
}

class TextArtTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fixture::TemporaryPath("text-art");
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    // The box's creation script says that it runs, then never ends.
    fixture::GameSpec spec =
        fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, 0x00FC00)});
    spec.scripts.push_back(
        {"endless",
         std::string("FILE* mark; int turns = 0; mark = fopen(\"") + kRunningMark +
             "\", \"w\"); fputs(\"yes\", mark); fclose(mark); while (1) turns++;",
         {}});
    fixture::ActionTable table;
    table.name = "box";
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                                .ScriptName("endless")
                                .Data());
    spec.actions.push_back(table);
    fixture::GameFileWriter writer;
    writer.Vault().AddRecord("notes", 7, writer.Vault().TextDataBody("notes", 1, "hi"));
    writer.Game(spec);
    game_ = directory_ + "/endless.dat";
    ASSERT_TRUE(writer.WriteTo(game_));
  }
  void TearDown() override {
    std::remove(MarkPath().c_str());
    std::remove(game_.c_str());
    rmdir(directory_.c_str());
  }
  std::string MarkPath() const { return directory_ + "/" + kRunningMark; }

  std::string directory_;
  std::string game_;
};

TEST_F(TextArtTerminalTest, CtrlCAndSigtermEndTheGameAsAQuit) {
  const struct {
    const char* player;
    const char* cacaDriver;
    bool typeCtrlC;
  } cases[] = {
      {TVK_PLAYER_WINDOWS, "ncurses", true},   {TVK_PLAYER_WINDOWS, "ncurses", false},
      {TVK_PLAYER_WINDOWS, "slang", true},     {TVK_PLAYER_WINDOWS, "slang", false},
      {TVK_PLAYER_HANDHELD, "ncurses", false}, {TVK_PLAYER_HANDHELD, "slang", true},
  };
  const termios shell = ShellTerminal();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.player) + ", CACA_DRIVER=" + c.cacaDriver +
                 (c.typeCtrlC ? ", Ctrl-C" : ", SIGTERM"));
    std::remove(MarkPath().c_str());
    TerminalRun run;
    run.player = c.player;
    run.game = game_;
    run.cacaDriver = c.cacaDriver;
    run.typeCtrlC = c.typeCtrlC;
    run.runningMark = MarkPath();
    TerminalOutcome outcome = RunOnTerminal(run, shell);
    if (!outcome.quitSent && CountOccurrences(outcome.err, "Couldn't initialize SDL") > 0) {
      GTEST_SKIP() << "SDL here draws no text art (no caca driver, or libcaca is not installed): "
                   << outcome.err;
    }
    EXPECT_TRUE(outcome.quitSent) << "the script never said that it runs\n" << outcome.err;
    EXPECT_FALSE(outcome.timedOut) << outcome.err;
    if (outcome.timedOut || !outcome.quitSent) continue;
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err, "Script stopped: quit requested"), 1u) << outcome.err;
    // Lines, echo and the signal keys back as the shell had them.
    const tcflag_t shellModes = ISIG | ICANON | ECHO;
    EXPECT_EQ(outcome.terminalAfter.c_lflag & shellModes, shellModes);
    EXPECT_EQ(outcome.terminalAfter.c_cc[VINTR], shell.c_cc[VINTR]);
  }
}

}  // namespace
