// The two players as processes: which game file the command line selects,
// the exit codes and messages of every way out, and the hand-back to the
// device's menu program on each of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixture/GameFileWriter.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TVK_UNDER_ASAN 1
#endif

const char* const kMissingMenu = "/nonexistent/tvk-menu";
constexpr int kOutOfMemoryCode = 5;

struct ProcessRun {
  std::vector<std::string> argv;  // argv[0] is the program run
  std::vector<std::pair<std::string, std::string>> env;
  std::string cwd;
  rlim_t dataLimit = 0;         // 0: none
  bool quitWhenPlaying = false; // SIGTERM once the game plays
};

struct Outcome {
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

void SetChildEnvironment(const ProcessRun& run) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TVK_LOG", "info", 1);
  setenv("TVK_DEVICE_MENU", kMissingMenu, 1);
  for (const auto& variable : run.env) setenv(variable.first.c_str(), variable.second.c_str(), 1);
}

void StartChild(const ProcessRun& run, int outPipe[2], int errPipe[2]) {
  dup2(outPipe[1], 1);
  dup2(errPipe[1], 2);
  close(outPipe[0]);
  close(errPipe[0]);
  SetChildEnvironment(run);
  if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(126);
  if (run.dataLimit) {
    rlimit limit = {run.dataLimit, run.dataLimit};
    setrlimit(RLIMIT_DATA, &limit);
  }
  std::vector<char*> args;
  for (const std::string& a : run.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

bool Drain(int fd, std::string& into) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, size_t(n));
  return n > 0;
}

Outcome Execute(const ProcessRun& run) {
  int outPipe[2];
  int errPipe[2];
  Outcome outcome;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return outcome;
  pid_t child = fork();
  if (child == 0) StartChild(run, outPipe, errPipe);
  close(outPipe[1]);
  close(errPipe[1]);
  auto start = std::chrono::steady_clock::now();
  bool outOpen = true;
  bool errOpen = true;
  bool quitSent = false;
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    poll(fds, 2, 100);
    if (fds[0].revents) outOpen = Drain(outPipe[0], outcome.out);
    if (fds[1].revents) errOpen = Drain(errPipe[0], outcome.err);
    if (run.quitWhenPlaying && !quitSent && outcome.err.find("GAME: playing ") != std::string::npos) {
      kill(child, SIGTERM);
      quitSent = true;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(outPipe[0]);
  close(errPipe[0]);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Player {
  const char* name;
  const char* path;
  bool handheld;
};
const Player kPlayers[] = {{"player-handheld", TVK_PLAYER_HANDHELD, true},
                           {"player-windows", TVK_PLAYER_WINDOWS, false}};

// The message the player shows when the game cannot be opened: standard
// output on the handheld, the desktop's message box stand-in on standard
// error.
const std::string& MessageChannel(const Player& player, const Outcome& outcome) {
  return player.handheld ? outcome.out : outcome.err;
}

class PlayerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fixture::TemporaryPath("players");
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
  }
  void TearDown() override {
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(directory_.c_str());
  }
  std::string PathOf(const std::string& name) {
    std::string path = directory_ + "/" + name;
    files_.push_back(path);
    return path;
  }
  // A copy of the player with a game appended.
  std::string PackedPlayer(const Player& player) {
    std::string path = PathOf(std::string(player.name) + "-packed");
    fixture::GameFileWriter game = fixture::MinimalGame();
    EXPECT_TRUE(game.AppendToCopyOf(player.path, path));
    return path;
  }
  std::string GameFile(const std::string& name) {
    std::string path = PathOf(name);
    fixture::GameFileWriter game = fixture::MinimalGame();
    EXPECT_TRUE(game.WriteTo(path));
    return path;
  }
  // The device menu hook ran (and, with no menu program here, returned).
  static bool MenuWasAsked(const Outcome& outcome) {
    return Contains(outcome.err, std::string("cannot start the menu program ") + kMissingMenu);
  }

  std::string directory_;
  std::vector<std::string> files_;
};

TEST_F(PlayerProcess, TheCommandLineSelectsTheGame) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    std::string packed = PackedPlayer(player);
    std::string game = GameFile("side.dat");
    const struct {
      const char* what;
      std::vector<std::string> argv;
      std::string plays;
    } cases[] = {
        {"no argument: the data appended to the player", {packed}, packed},
        // A bare file name has no directory part: the player's own file.
        {"a bare file name", {packed, "side.dat"}, packed},
        {"a path", {player.path, game}, game},
        {"two arguments: the first is ignored", {packed, game, "more"}, packed},
    };
    for (const auto& c : cases) {
      ProcessRun run;
      run.argv = c.argv;
      run.cwd = directory_;
      run.quitWhenPlaying = true;
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut) << c.what;
      EXPECT_EQ(outcome.exitCode, 0) << c.what << "\n" << outcome.err << outcome.out;
      EXPECT_TRUE(Contains(outcome.err, "GAME: playing " + c.plays)) << c.what << "\n" << outcome.err;
      EXPECT_EQ(MenuWasAsked(outcome), player.handheld) << c.what;
    }
  }
}

TEST_F(PlayerProcess, AGameThatCannotBeOpenedEndsWithItsReason) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    std::string missing = directory_ + "/absent.tvkx";
    const struct {
      const char* what;
      std::vector<std::string> argv;
      std::string message;
    } cases[] = {
        {"no such file", {player.path, missing},
         "No game to play: none of these files opens: " + directory_ + "/absent.dat, " + directory_ +
             "/absent.exe, " + directory_ + "/absent.tvkx, " + directory_ + "/absent.tvx, " + directory_ + "/absent"},
        // Two arguments: the player's own file, which holds no game.
        {"a player without game data", {player.path, missing, "more"},
         std::string("The file ") + player.path + " holds no game data"},
    };
    for (const auto& c : cases) {
      ProcessRun run;
      run.argv = c.argv;
      Outcome outcome = Execute(run);
      EXPECT_EQ(outcome.exitCode, 1) << c.what;
      EXPECT_TRUE(Contains(MessageChannel(player, outcome), c.message)) << c.what << "\n" << outcome.out << outcome.err;
      EXPECT_EQ(MenuWasAsked(outcome), player.handheld) << c.what;
      EXPECT_FALSE(Contains(outcome.out + outcome.err, "Not Enough Memory")) << c.what;
    }
  }
}

// A game asking for a screen no display can be (the largest crashed both
// players inside SDL; the others took gigabytes) ends with its resolution
// message and code 1.
TEST_F(PlayerProcess, AScreenNoDisplayCanBeEndsWithTheResolutionMessage) {
  const std::pair<uint16_t, uint16_t> sizes[] = {{65535, 65535}, {61504, 8734}, {30000, 30000}};
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    for (const auto& size : sizes) {
      std::string resolution = std::to_string(size.first) + "x" + std::to_string(size.second);
      SCOPED_TRACE(resolution);
      fixture::GameFileWriter game = fixture::MinimalGame();
      fixture::GameSpec spec;
      spec.properties.width = size.first;
      spec.properties.height = size.second;
      game.Game(spec);
      std::string path = PathOf("screen" + resolution + ".dat");
      ASSERT_TRUE(game.WriteTo(path));
      ProcessRun run;
      run.argv = {player.path, path};
      Outcome outcome = Execute(run);
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
      EXPECT_TRUE(Contains(MessageChannel(player, outcome), "This game requires a screen resolution (" + resolution + ")"))
          << outcome.out << outcome.err;
    }
  }
}

TEST_F(PlayerProcess, AMediaLibraryThatCannotStartGives255) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    ProcessRun run;
    run.argv = {player.path, GameFile("game.dat")};
    run.env = {{"SDL_VIDEODRIVER", "no-such-driver"}};
    Outcome outcome = Execute(run);
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.out.rfind("Couldn't initialize SDL: ", 0), 0u) << outcome.out;
    // The exit handler still hands the device back, and says nothing of memory.
    EXPECT_EQ(MenuWasAsked(outcome), player.handheld) << outcome.err;
    EXPECT_FALSE(Contains(outcome.out + outcome.err, "Not Enough Memory"));
  }
}

TEST_F(PlayerProcess, TheMenuProgramReplacesTheHandheldPlayerInItsDirectory) {
  std::string marker = PathOf("menu-ran");
  std::string menu = PathOf("menu.sh");
  FILE* script = std::fopen(menu.c_str(), "w");
  ASSERT_NE(script, nullptr);
  std::fprintf(script, "#!/bin/sh\npwd > '%s'\nexit 42\n", marker.c_str());
  std::fclose(script);
  ASSERT_EQ(chmod(menu.c_str(), 0755), 0);
  ProcessRun run;
  run.argv = {TVK_PLAYER_HANDHELD, directory_ + "/absent.dat"};
  run.env = {{"TVK_DEVICE_MENU", menu}};
  Outcome outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 42);  // the menu's, not the player's
  fixture::Bytes ran = fixture::LoadFile(marker);
  EXPECT_EQ(std::string(ran.begin(), ran.end()), directory_ + "\n");
}

TEST_F(PlayerProcess, LackOfMemoryEndsWithCode5AndItsMessage) {
#ifdef TVK_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more memory than any limit tried here";
#else
  // A game whose file table needs several megabytes, under ever larger
  // memory limits: each run lacks memory on its way (code 5 and the
  // message), or plays (0), or cannot even be loaded by the system (127).
  // Nothing else, no crash, at every limit.
  std::string packed = PathOf("hungry");
  fixture::GameFileWriter game = fixture::MinimalGame();
  for (int i = 0; i < 150000; ++i) game.AddFile("file" + std::to_string(i), {});
  ASSERT_TRUE(game.AppendToCopyOf(TVK_PLAYER_HANDHELD, packed));
  int outOfMemory = 0;
  int played = 0;
  for (rlim_t megabytes = 4; megabytes <= 40; megabytes += 2) {
    ProcessRun run;
    run.argv = {packed};
    run.dataLimit = megabytes << 20;
    run.quitWhenPlaying = true;
    Outcome outcome = Execute(run);
    bool notLoaded = outcome.exitCode == 127 && Contains(outcome.err, "error while loading shared libraries");
    ASSERT_TRUE(outcome.exitCode == 0 || outcome.exitCode == kOutOfMemoryCode || notLoaded)
        << megabytes << " MB: code " << outcome.exitCode << " signal " << outcome.signal << "\n" << outcome.err;
    played += outcome.exitCode == 0;
    if (outcome.exitCode == kOutOfMemoryCode) {
      ++outOfMemory;
      EXPECT_EQ(outcome.out, "Error: Not Enough Memory to execute the game\n") << megabytes << " MB";
      EXPECT_TRUE(MenuWasAsked(outcome)) << megabytes << " MB";
    }
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(played, 0);
#endif
}

}  // namespace
