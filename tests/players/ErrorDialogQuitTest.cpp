// A quit while the desktop player shows an error in its dialog window (a
// game that cannot be opened, with a display) closes the dialog, and the
// player ends in order with the error's own exit code, 1, soon after; the
// last resort would end it with 0 and leave the dialog on the screen. The
// dialog program is a stand-in that writes its process number and waits;
// one of them ignores SIGTERM, as a dialog busy elsewhere may. On a private
// Xvfb, xmessage itself and wrappers that start it: every process of the
// dialog goes, and its window with them.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixture/ByteWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/PrivateXvfb.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;

const char kDialogShown[] = "dialog-pid";
// The player ends within about a second of the quit either way; the dialog,
// once asked to close, within a fraction of one.
constexpr double kMostSecondsToEnd = 10;

// True once the process is gone (its parent, the player, has ended: the
// system reaps it), waiting up to the limit.
bool GoneWithin(pid_t process, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (kill(process, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() - start > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ErrorDialogQuit : public players::GameFolderTest {
 protected:
  ErrorDialogQuit() : GameFolderTest("error-dialog") {}
};

TEST_F(ErrorDialogQuit, AQuitClosesTheDialogAndThePlayerEndsWithTheErrorsCode) {
  const struct {
    const char* what;
    int quitSignal;
    bool ignoresTerm;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGTERM, a dialog that ignores it", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(PathOf(kDialogShown).c_str());
    // exec: the number written is the waiting program's own.
    const std::string dialog = WriteShellScript(
        "dialog.sh", std::string(c.ignoresTerm ? "trap '' TERM\n" : "") + "echo $$ > " + kDialogShown +
                         ".new && mv " + kDialogShown + ".new " + kDialogShown + "\nexec sleep 300 > /dev/null 2>&1\n");
    ASSERT_FALSE(dialog.empty());
    const players::Program desktop = players::kPrograms[1];
    ChildRun run = players::QuitOnceRunning(desktop, "./absent.dat", directory_, 200, 60);
    run.quitFile = PathOf(kDialogShown);
    run.quitSignal = c.quitSignal;
    run.env.push_back({"TVK_DIALOG_PROGRAM", dialog});
    run.env.push_back({"DISPLAY", ":4093"});
    ChildOutcome outcome = players::RunChild(run);
    fixture::Bytes written = fixture::LoadFile(PathOf(kDialogShown));
    const pid_t shown = pid_t(std::atol(std::string(written.begin(), written.end()).c_str()));
    ASSERT_GT(shown, 0) << "the dialog never showed\n" << outcome.err.substr(0, 2000);
    const bool gone = GoneWithin(shown, std::chrono::seconds(5));
    if (!gone) kill(shown, SIGKILL);
    EXPECT_TRUE(gone) << "the dialog outlived the player";
    players::ExpectQuitExit(outcome, 1);
    EXPECT_GE(outcome.secondsFromQuitToEnd, 0);
    EXPECT_LT(outcome.secondsFromQuitToEnd, kMostSecondsToEnd);
    EXPECT_NE(outcome.err.find("[Error] "), std::string::npos) << outcome.err.substr(0, 2000);
  }
}

// What is left of the dialog once the player has ended goes within a
// fraction of a second; a dialog left behind stays for good.
constexpr int kMostSecondsToGo = 5;

// Looks until the condition holds, up to the limit; whether it held.
template <typename Condition>
bool TrueWithin(Condition condition, int seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (!condition()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A process as the process table shows it: its number, its parent, its
// name and its start (which tells it from a later process of the same
// number).
struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';
  std::string name;
  unsigned long long startTicks = 0;
};

// The entry of /proc/PID/stat; pid 0 when there is none.
ProcessEntry ReadProcess(pid_t pid) {
  ProcessEntry entry;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return entry;
  // The name is between the first '(' and the last ')', and may hold either.
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return entry;
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  // The fields after the name, from the state (3rd) on: the start is the 22nd.
  if (fields.size() < 20) return entry;
  entry.pid = pid;
  entry.name = line.substr(open + 1, close - open - 1);
  entry.state = fields[0][0];
  entry.parent = pid_t(std::atol(fields[1].c_str()));
  entry.startTicks = std::strtoull(fields[19].c_str(), nullptr, 10);
  return entry;
}

// Every process whose line of parents leads to ancestor, but those under
// (or being) left.
std::vector<ProcessEntry> DescendantsOf(pid_t ancestor, pid_t left) {
  std::vector<ProcessEntry> all;
  DIR* proc = opendir("/proc");
  if (!proc) return all;
  while (dirent* item = readdir(proc)) {
    const pid_t pid = pid_t(std::atol(item->d_name));
    if (pid <= 0) continue;
    ProcessEntry entry = ReadProcess(pid);
    if (entry.pid > 0) all.push_back(entry);
  }
  closedir(proc);
  auto parentOf = [&all](pid_t pid) {
    for (const ProcessEntry& entry : all)
      if (entry.pid == pid) return entry.parent;
    return pid_t(0);
  };
  std::vector<ProcessEntry> descendants;
  for (const ProcessEntry& entry : all) {
    for (pid_t up = entry.parent, at = entry.pid; up > 0; at = up, up = parentOf(up)) {
      if (at == left) break;
      if (up == ancestor) {
        descendants.push_back(entry);
        break;
      }
    }
  }
  return descendants;
}

// Ended: no longer in the process table, or a zombie waiting for whoever
// took it over to reap it, or its number now another process's.
bool Ended(const ProcessEntry& process) {
  ProcessEntry now = ReadProcess(process.pid);
  return now.pid == 0 || now.state == 'Z' || now.startTicks != process.startTicks;
}

// A window that went between the listing and the look at its name is an
// error of the server's that Xlib would otherwise end the test for.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The number of top-level windows of the display whose name is title (the
// server has no window manager: a program's window is a child of the root).
int WindowsNamed(Display* display, const char* title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
  int named = 0;
  for (unsigned i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      named += std::string(name) == title;
      XFree(name);
    }
  }
  if (children) XFree(children);
  return named;
}

// On a display of the test's own, the dialog is xmessage (the player's
// default) or a wrapper script that starts it as its child, as any wrapper
// around another dialog program does; one wrapper ignores SIGTERM, which
// the xmessage it starts inherits. Once the dialog's window shows, the
// player gets the quit. Before, a wrapper's xmessage outlived the player
// with its window up, every time: the quit reached the wrapper alone.
TEST_F(ErrorDialogQuit, AQuitEndsEveryProcessOfTheDialogAndItsWindow) {
  const std::string xvfb = players::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  int display = -1;
  const pid_t server = players::StartXvfb(xvfb, {"-screen", "0", "800x600x24", "-nolisten", "tcp"}, 20, &display);
  ASSERT_GT(server, 0);
  struct ServerStop {
    pid_t server;
    ~ServerStop() {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  } serverStop{server};
  ASSERT_GE(display, 0) << "Xvfb never said its display";
  const std::string displayName = ":" + std::to_string(display);
  Display* x = XOpenDisplay(displayName.c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler(IgnoreXError);
  // The wrappers leave the player's output streams, so that the test's
  // reading of them ends with the player.
  const std::string quiet = "exec > /dev/null 2>&1\n";
  const struct {
    const char* what;
    int quitSignal;
    std::string wrapper;  // empty: xmessage itself
  } cases[] = {
      {"xmessage", SIGTERM, ""},
      {"a wrapper, SIGTERM", SIGTERM, quiet + "xmessage \"$@\"\n"},
      {"a wrapper, SIGHUP", SIGHUP, quiet + "xmessage \"$@\"\n"},
      {"a wrapper that ignores SIGTERM", SIGTERM, "trap '' TERM\n" + quiet + "xmessage \"$@\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildRun run = players::QuitOnceRunning(players::kPrograms[1], "./absent.dat", directory_, 0, 60);
    run.quitSignal = c.quitSignal;
    run.quitFile = PathOf("dialog-shown");
    run.env.push_back({"DISPLAY", displayName});
    for (auto& variable : run.env)
      if (variable.first == "TVK_DIALOG_PROGRAM") variable.second = c.wrapper.empty() ? "xmessage" : "";
    if (!c.wrapper.empty()) {
      const std::string wrapper = WriteShellScript("dialog.sh", c.wrapper);
      ASSERT_FALSE(wrapper.empty());
      for (auto& variable : run.env)
        if (variable.first == "TVK_DIALOG_PROGRAM") variable.second = wrapper;
    }
    // Once the window shows: what then runs under the test (the player and
    // its dialog, not the server), then the sign for the quit.
    std::vector<ProcessEntry> running;
    std::atomic<bool> stop(false);
    std::thread watcher([&] {
      while (!stop && WindowsNamed(x, "Error") <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (stop) return;
      running = DescendantsOf(getpid(), server);
      std::fclose(std::fopen(run.quitFile.c_str(), "w"));
    });
    ChildOutcome outcome = players::RunChild(run);
    stop = true;
    watcher.join();
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the dialog's window never showed\n" << outcome.err.substr(0, 2000);
    players::ExpectQuitExit(outcome, 1);
    EXPECT_LT(outcome.secondsFromQuitToEnd, kMostSecondsToEnd);
    int dialogs = 0;
    for (const ProcessEntry& process : running) dialogs += process.name == "xmessage";
    EXPECT_EQ(dialogs, 1) << "xmessage was not seen running under the player";
    // Gone within the limit, the window with them; what is left is killed
    // here so that the next case starts clean.
    auto allEnded = [&] {
      for (const ProcessEntry& process : running)
        if (!Ended(process)) return false;
      return true;
    };
    TrueWithin(allEnded, kMostSecondsToGo);
    TrueWithin([&] { return WindowsNamed(x, "Error") == 0; }, kMostSecondsToGo);
    EXPECT_EQ(WindowsNamed(x, "Error"), 0) << "the dialog's window stayed on the display";
    for (const ProcessEntry& process : running) {
      EXPECT_TRUE(Ended(process)) << process.name << " (" << process.pid << ") outlived the player";
      if (!Ended(process)) kill(process.pid, SIGKILL);
    }
  }
  XCloseDisplay(x);
}

}  // namespace
