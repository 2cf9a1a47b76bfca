// The two players as processes: which game file the command line selects,
// the exit codes and messages of every way out, and the hand-back to the
// device's menu program on each of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "actors/ActionKinds.h"
#include "game/KeyCodes.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ButtonWordWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/GameStreamWriter.h"
#include "tests/fixture/IndexOffsetGame.h"
#include "tests/fixture/ManyActorsGame.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuitBounds.h"

namespace {

const char* const kMissingMenu = "/nonexistent/tvk-menu";
constexpr int kOutOfMemoryCode = 5;

struct ProcessRun {
  std::vector<std::string> argv;  // argv[0] is the program run
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;  // variables taken out of the environment
  std::string cwd;
  rlim_t dataLimit = 0;         // 0: none
  rlim_t stackLimit = 0;        // the main thread's stack; 0: as inherited
  // The quit signal once the process says that it runs (never after a
  // fixed time from the start: a loaded machine can take seconds to reach
  // main, and a signal before then ends the process by its default action).
  bool quitWhenPlaying = false;
  int quitSignal = SIGTERM;
  std::string playingSign = "GAME: playing ";  // on either stream
  int quitDelayMs = 0;                          // ... this long after it said so
  // When set, the sign is instead this file appearing (a game's script
  // writes it when it reaches the point the test waits for); removed first.
  std::string playingFile;
  int timeoutSeconds = 60;
  bool errorOnTerminal = false; // standard error on a pseudo-terminal
};

struct Outcome {
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  // From the quit request (quitWhenPlaying) to the player's end; -1: none.
  double secondsFromQuitToEnd = -1;
  // The player's processor time before the quit request and from it to
  // the end (wait4's resource usage); -1: none.
  double cpuSecondsBeforeQuit = -1;
  double cpuSecondsFromQuitToEnd = -1;
  std::string out;
  std::string err;
};

void SetChildEnvironment(const ProcessRun& run) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TVK_LOG", "info", 1);
  setenv("TVK_DEVICE_MENU", kMissingMenu, 1);
  // No real dialog window opens in a test.
  setenv("TVK_DIALOG_PROGRAM", "", 1);
  for (const auto& variable : run.env) setenv(variable.first.c_str(), variable.second.c_str(), 1);
  for (const std::string& name : run.unset) unsetenv(name.c_str());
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
  if (run.stackLimit) {
    rlimit limit = {run.stackLimit, run.stackLimit};
    setrlimit(RLIMIT_STACK, &limit);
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
  if (!run.playingFile.empty()) unlink(run.playingFile.c_str());
  bool errOpened = run.errorOnTerminal ? openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) == 0
                                       : pipe(errPipe) == 0;
  if (pipe(outPipe) != 0 || !errOpened) return outcome;
  pid_t child = fork();
  if (child == 0) StartChild(run, outPipe, errPipe);
  close(outPipe[1]);
  close(errPipe[1]);
  auto start = std::chrono::steady_clock::now();
  bool outOpen = true;
  bool errOpen = true;
  bool quitSent = false;
  std::chrono::steady_clock::time_point quitAt, playingAt;
  bool playing = false;
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    poll(fds, 2, 100);
    if (fds[0].revents) outOpen = Drain(outPipe[0], outcome.out);
    if (fds[1].revents) errOpen = Drain(errPipe[0], outcome.err);
    if (!playing && (run.playingFile.empty() ? outcome.err.find(run.playingSign) != std::string::npos ||
                                                   outcome.out.find(run.playingSign) != std::string::npos
                                             : access(run.playingFile.c_str(), F_OK) == 0)) {
      playing = true;
      playingAt = std::chrono::steady_clock::now();
    }
    if (run.quitWhenPlaying && !quitSent && playing &&
        std::chrono::steady_clock::now() - playingAt >= std::chrono::milliseconds(run.quitDelayMs)) {
      outcome.cpuSecondsBeforeQuit = players::CpuSecondsSoFar(child);
      kill(child, run.quitSignal);
      quitSent = true;
      quitAt = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(run.timeoutSeconds)) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
  }
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  if (run.quitWhenPlaying && quitSent) {
    outcome.secondsFromQuitToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitAt).count();
    if (outcome.cpuSecondsBeforeQuit >= 0)
      outcome.cpuSecondsFromQuitToEnd = players::CpuSecondsOf(usage) - outcome.cpuSecondsBeforeQuit;
  }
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

void WriteText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

// A shell script at the path that the player may start (mode 0755).
void WriteShellScript(const std::string& path, const std::string& text) {
  ASSERT_NO_FATAL_FAILURE(WriteText(path, text));
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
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
  // The player started in the test's directory with the arguments, given
  // 20 seconds.
  Outcome RunInDirectory(const Player& player, const std::vector<std::string>& arguments) {
    ProcessRun run;
    run.argv = {player.path};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.cwd = directory_;
    run.timeoutSeconds = 20;
    return Execute(run);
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

// A quit request soon after a game of many actors starts to play (it is
// loading its actors then, or has just loaded them) ends the player
// promptly: loading stops between records and leaving play costs time in
// proportion to the actors loaded. Before, the player loaded them all and
// then left play in time growing with their square: minutes at this size.
//
// Promptly is measured in the player's processor time, against what it took
// before the quit (starting and loading the actors): the same kind of work,
// which a busy machine and the sanitizer tree stretch alike. The quit took
// about a tenth of that (0.07 to 0.1 s against 0.6 to 0.9 s in the release
// tree); a quit that waited for the whole load and left play in time
// growing with the square of the actors took 4 to 17 s, 5 to 20 times it.
TEST_F(PlayerProcess, AQuitEndsAGameOfManyActorsPromptly) {
  constexpr int kActors = 50000;
  // Children first, the first record read reads the whole chain ahead of
  // itself, inside one look-up.
  const struct {
    const char* what;
    const char* file;
    fixture::ActorTree tree;
    fixture::RecordOrder order;
  } shapes[] = {{"all under the Axis", "many-flat", fixture::ActorTree::kFlat, fixture::RecordOrder::kParentsFirst},
                {"one parent chain", "many-chain", fixture::ActorTree::kChain, fixture::RecordOrder::kParentsFirst},
                {"one parent chain, children first", "many-chain-children-first", fixture::ActorTree::kChain,
                 fixture::RecordOrder::kChildrenFirst}};
  for (const auto& shape : shapes) {
    std::string game = PathOf(shape.file);
    ASSERT_TRUE(fixture::ManyActorsGame(kActors, shape.tree, shape.order).WriteTo(game));
    for (const Player& player : kPlayers) {
      SCOPED_TRACE(std::string(player.name) + ", " + shape.what);
      ProcessRun run;
      run.argv = {player.path, game};
      run.quitWhenPlaying = true;
      run.quitDelayMs = 500;
      run.timeoutSeconds = 120;
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
      EXPECT_LT(outcome.cpuSecondsFromQuitToEnd, outcome.cpuSecondsBeforeQuit)
          << "in processor time, from the quit to the end against before it";
    }
  }
}

// A parent chain as deep as it is long plays under a stack far smaller than
// a call per actor of the chain would need (a walk along the chain that
// nested one costs about a hundred bytes a level): loaded, its records in
// either order, played a few frames and left. Its deepest actor is not
// created at the start, so its record moves it under the Axis at its place
// on the screen; or the view hangs at the chain's deep end while the chain
// drifts along a path, so the view's place changes every frame.
//
// Sized for the tree: a call per actor overflows 256 KiB by 10,000 levels in
// the release tree, so 128 KiB by 5,000, and 64 KiB by 1,000 in the
// sanitizer tree, whose frames are larger and whose player is several times
// slower; each chain is twice the depth that overflows. (A chain of 20,000
// took a minute and more a run on a busy machine in the sanitizer tree, and
// over 70 s in the release tree at a load of 70 on 8 cores.)
TEST_F(PlayerProcess, ADeepParentChainPlaysUnderASmallStack) {
#if defined(TVK_UNDER_ASAN)
  constexpr int kActors = 5000;
  constexpr rlim_t kStack = 64 * 1024;
#else
  constexpr int kActors = 10000;
  constexpr rlim_t kStack = 128 * 1024;
#endif
  fixture::ManyActorsChain deepestLater;
  deepestLater.deepestCreatedLater = true;
  fixture::ManyActorsChain viewInDriftingChain;
  viewInDriftingChain.viewAtDeepEnd = true;
  viewInDriftingChain.drifting = true;
  const struct {
    const char* what;
    fixture::ManyActorsChain chain;
  } variants[] = {{"deepest actor created later", deepestLater},
                  {"view at the deep end of a drifting chain", viewInDriftingChain}};
  const struct {
    const char* what;
    fixture::RecordOrder order;
  } orders[] = {{"parents first", fixture::RecordOrder::kParentsFirst},
                {"children first", fixture::RecordOrder::kChildrenFirst}};
  for (const auto& variant : variants) {
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(variant.what) + ", " + order.what);
      std::string game = PathOf("deep-chain");
      ASSERT_TRUE(fixture::ManyActorsGame(kActors, fixture::ActorTree::kChain, order.order, variant.chain)
                      .WriteTo(game));
      ProcessRun run;
      run.argv = {TVK_HEADLESS, game, "-", "5"};
      run.stackLimit = kStack;
      // Four runs within ctest's 300 s for the test.
      run.timeoutSeconds = 70;
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
      EXPECT_TRUE(Contains(outcome.err, "ran 5 of 5 frames\n")) << outcome.err.substr(0, 2000);
    }
  }
}

// Games whose path index names their one path record, "path1", by other
// names only: "p1", with the ball on x path "p1" and y path "p1"; or "p1" and
// "p2", with the ball on "p1" and "p2". Reading the record a second time for
// the second name used to free the path the ball held, and the first frame
// that moved the ball ended the player by a signal. The headless player runs
// all its frames and each player plays until asked to quit: all end with 0.
TEST_F(PlayerProcess, APathNamedByOtherNamesThanItsOwnPlaysToTheEnd) {
  const struct {
    const char* what;
    std::vector<std::string> indexNames;
    const char* yPath;
  } games[] = {{"another name", {"p1"}, "p1"}, {"two other names", {"p1", "p2"}, "p2"}};
  for (const auto& g : games) {
    SCOPED_TRACE(g.what);
    fixture::PathMoverSpec ball;
    ball.name = "ball";
    ball.x = 40;
    ball.y = 60;
    ball.colour = 0x00FC00;
    ball.xPath = "p1";
    ball.yPath = g.yPath;
    std::string game = PathOf("path-under-other-names");
    ASSERT_TRUE(fixture::MinimalGameOf(
                    fixture::PathMoversGame(
                        {fixture::StraightPath("path1", 120, 60, 60, g.indexNames)}, {ball}))
                    .WriteTo(game));
    ProcessRun headless;
    headless.argv = {TVK_HEADLESS, game, "-", "60"};
    Outcome ran = Execute(headless);
    EXPECT_EQ(ran.signal, 0);
    EXPECT_EQ(ran.exitCode, 0) << ran.err.substr(0, 2000);
    EXPECT_TRUE(Contains(ran.err, "ran 60 of 60 frames\n")) << ran.err.substr(0, 2000);
    for (const Player& player : kPlayers) {
      SCOPED_TRACE(player.name);
      ProcessRun run;
      run.argv = {player.path, game};
      run.quitWhenPlaying = true;
      run.quitDelayMs = 500;  // some 15 frames: the ball moves from the third on
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
    }
  }
}

// The view below "parent", itself below "grandparent" below the Axis.
fixture::GameFileWriter ViewBelowTwoActors(const std::string& grandparent,
                                           const std::string& parent) {
  fixture::GameSpec spec = fixture::ManyActorsSpec(0, fixture::ActorTree::kFlat);
  spec.actors[0].parent = parent;
  fixture::ActorRecordSpec upper;
  upper.name = grandparent;
  fixture::ActorRecordSpec lower;
  lower.name = parent;
  lower.parent = grandparent;
  spec.actors.push_back(upper);
  spec.actors.push_back(lower);
  return fixture::MinimalGameOf(spec);
}

// A quit says nothing of the actors that leaving play deletes, whatever
// holds the view. Before, each deletion tried to move the actor's loaded
// children under the view, which was refused with a warning for a child
// that the view hangs below: at every quit of a game whose view hangs below
// an actor below another, when the order of the deletions (which follows
// the names: "ship" above "score" or "arm", not "car" above "wheel") met the
// upper one first; and for some twenty actors of a chain holding the view at
// its deep end.
TEST_F(PlayerProcess, AQuitSaysNothingOfTheActorsLeavingPlayDeletes) {
  constexpr int kFrames = 2;
  fixture::ManyActorsChain viewAtDeepEnd;
  viewAtDeepEnd.viewAtDeepEnd = true;
  viewAtDeepEnd.drifting = true;
  const struct {
    const char* what;
    fixture::GameFileWriter game;
  } games[] = {
      {"view below score below ship", ViewBelowTwoActors("ship", "score")},
      {"view below arm below ship", ViewBelowTwoActors("ship", "arm")},
      {"view below wheel below car", ViewBelowTwoActors("car", "wheel")},
      {"view at the deep end of a chain",
       fixture::ManyActorsGame(1000, fixture::ActorTree::kChain,
                               fixture::RecordOrder::kParentsFirst, viewAtDeepEnd)},
  };
  std::string game = PathOf("quiet-quit");
  for (const auto& c : games) {
    SCOPED_TRACE(c.what);
    fixture::GameFileWriter writer = c.game;
    ASSERT_TRUE(writer.WriteTo(game));
    ProcessRun run;
    run.argv = {TVK_HEADLESS, game, "-", std::to_string(kFrames)};
    run.env = {{"TVK_LOG", "warning"}};
    Outcome outcome = Execute(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "tvk-headless: ran " + std::to_string(kFrames) + " of " +
                               std::to_string(kFrames) + " frames\n");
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
         "No game to play: none of these files opens: " + directory_ + "/absent.dat (not found), " + directory_ +
             "/absent.exe (not found), " + directory_ + "/absent.tvkx (not found), " + directory_ +
             "/absent.tvx (not found), " + directory_ + "/absent (not found)"},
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
    EXPECT_NE(players::LineStartingWith(outcome.err, "Couldn't initialize SDL: "), "") << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // The exit handler still hands the device back, and says nothing of memory.
    EXPECT_EQ(MenuWasAsked(outcome), player.handheld) << outcome.err;
    EXPECT_FALSE(Contains(outcome.out + outcome.err, "Not Enough Memory"));
  }
}

TEST_F(PlayerProcess, TheMenuProgramReplacesTheHandheldPlayerInItsDirectory) {
  std::string marker = PathOf("menu-ran");
  std::string menu = PathOf("menu.sh");
  ASSERT_NO_FATAL_FAILURE(WriteShellScript(menu, "#!/bin/sh\npwd > '" + marker + "'\nexit 42\n"));
  ProcessRun run;
  run.argv = {TVK_PLAYER_HANDHELD, directory_ + "/absent.dat"};
  run.env = {{"TVK_DEVICE_MENU", menu}};
  Outcome outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 42);  // the menu's, not the player's
  fixture::Bytes ran = fixture::LoadFile(marker);
  EXPECT_EQ(std::string(ran.begin(), ran.end()), directory_ + "\n");
}

// A menu program that cannot start is said once, with the path tried and
// the system's reason, and the player ends as it would have.
TEST_F(PlayerProcess, AMenuProgramThatCannotStartIsNamedWithTheReason) {
  std::string notExecutable = PathOf("menu.txt");
  ASSERT_NO_FATAL_FAILURE(WriteText(notExecutable, "#!/bin/sh\nexit 42\n"));
  ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
  const struct {
    std::string menu;
    int reason;
  } cases[] = {{directory_ + "/absent-menu", ENOENT}, {notExecutable, EACCES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    ProcessRun run;
    run.argv = {TVK_PLAYER_HANDHELD, directory_ + "/absent.dat"};
    run.env = {{"TVK_DEVICE_MENU", c.menu}, {"TVK_LOG", "warning"}};
    Outcome outcome = Execute(run);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const std::string said = "error GAME: cannot start the menu program ";
    EXPECT_EQ(players::LineStartingWith(outcome.err, said),
              said + c.menu + ": " + std::strerror(c.reason))
        << outcome.err;
    EXPECT_EQ(players::CountOccurrences(outcome.err, "menu program"), 1u) << outcome.err;
  }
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


// Arguments that leave the player on its own file (which holds no game) are
// named in the message, with a usage line; candidates that are no regular
// files (a folder, a FIFO) are passed over and named with the reason.
TEST_F(PlayerProcess, MessagesSayWhyTheGivenGameWasNotOpened) {
  ASSERT_EQ(mkdir(PathOf("demo").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(PathOf("pipe.dat").c_str(), 0600), 0);
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const std::string ownFile = std::string("The file ") + player.path + " holds no game data";
    const std::string usage = std::string("usage: ") + player.path + " [DIRECTORY/GAME-FILE]";
    const struct {
      const char* what;
      std::vector<std::string> arguments;
      std::vector<std::string> message;
    } cases[] = {
        {"an option it does not know",
         {"--version"},
         {ownFile, "The argument --version has no directory part", usage}},
        // The usage line follows the reason on a line of its own.
        {"no argument", {}, {ownFile, "(not found)\n" + usage}},
        {"a bare file name", {"demo.dat"}, {ownFile, "needs one (./demo.dat)", usage}},
        {"two arguments", {"./demo.dat", "more"}, {ownFile, "given 2, it looked for a game in its own file", usage}},
        {"a folder among the candidates", {"./demo.dat"},
         {"No game to play: none of these files opens: ./demo.dat (not found), ./demo.exe (not found), "
          "./demo.tvkx (not found), ./demo.tvx (not found), ./demo (not a regular file)"}},
        {"a FIFO", {"./pipe.dat"}, {"./pipe.dat (not a regular file)"}},
    };
    for (const auto& c : cases) {
      Outcome outcome = RunInDirectory(player, c.arguments);
      EXPECT_FALSE(outcome.timedOut) << c.what;
      EXPECT_EQ(outcome.exitCode, 1) << c.what;
      for (const std::string& part : c.message) {
        EXPECT_TRUE(Contains(MessageChannel(player, outcome), part))
            << c.what << ": " << part << "\n" << outcome.out << outcome.err;
      }
      if (c.message.size() == 1) {
        EXPECT_FALSE(Contains(outcome.out + outcome.err, "usage:")) << c.what << ": a game argument was used";
      }
    }
  }
}

// When the arguments were not taken as a game, what to write instead leads
// the message, before the long list of the player's own candidates.
TEST_F(PlayerProcess, TheWayToNameAGameComesFirst) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const struct {
      const char* what;
      std::vector<std::string> arguments;
      std::string note;
    } cases[] = {
        {"a bare file name", {"demo.dat"}, "The argument demo.dat has no directory part"},
        {"two arguments", {"./demo.dat", "more"}, "The player takes one argument, a game file; given 2"},
    };
    for (const auto& c : cases) {
      Outcome outcome = RunInDirectory(player, c.arguments);
      EXPECT_EQ(outcome.exitCode, 1) << c.what;
      // The desktop's channel also carries the log; its message box starts
      // with the caption.
      const std::string& channel = MessageChannel(player, outcome);
      std::string message = player.handheld ? channel : channel.substr(std::min(channel.find("[Error] "), channel.size()));
      size_t note = message.find(c.note);
      size_t firstCandidate = message.find(std::string(player.path) + ".dat");
      ASSERT_NE(note, std::string::npos) << c.what << "\n" << message;
      ASSERT_NE(firstCandidate, std::string::npos) << c.what << "\n" << message;
      EXPECT_LT(note, firstCandidate) << c.what << "\n" << message;
    }
  }
}

// The frame number after `prefix` in the text; -1 when it is not there.
long NumberAfter(const std::string& text, const std::string& prefix) {
  size_t at = text.find(prefix);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + prefix.size(), nullptr, 10);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// At the default log level a fatal message is shown once, on the player's
// own channel; the audio failure is reported once, with its reason.
TEST_F(PlayerProcess, MessagesComeOnceOnTheirChannel) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    ProcessRun run;
    run.argv = {player.path, directory_ + "/absent.dat"};
    run.env = {{"TVK_LOG", "warning"}};
    Outcome outcome = Execute(run);
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string reason = "No game to play: none of these files opens";
    EXPECT_EQ(Occurrences(outcome.out + outcome.err, reason), 1u) << outcome.out << outcome.err;
    EXPECT_EQ(Occurrences(MessageChannel(player, outcome), reason), 1u);

    // A game that loads a game which cannot be opened ends the same way: the
    // reason once, on the player's own channel, and no error line beside it.
    fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, 0x00FC00)});
    const std::string missing = directory_ + "/missing-next.dat";
    spec.scripts.push_back({"next", "LoadGame(\"" + missing + "\");", {}});
    fixture::ActionTable table;
    table.name = "box";
    table.records.push_back(
        fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("next").Data());
    spec.actions.push_back(table);
    fixture::GameFileWriter writer;
    writer.Game(spec);
    std::string loader = PathOf("loader.dat");
    ASSERT_TRUE(writer.WriteTo(loader));
    ProcessRun loads;
    loads.argv = {player.path, loader};
    loads.env = {{"TVK_LOG", "warning"}};
    Outcome ended = Execute(loads);
    EXPECT_EQ(ended.exitCode, 1) << ended.err;
    EXPECT_EQ(Occurrences(ended.out + ended.err, missing), 1u) << ended.out << ended.err;
    EXPECT_EQ(Occurrences(MessageChannel(player, ended), missing), 1u) << ended.out << ended.err;
    EXPECT_FALSE(Contains(ended.err, "cannot load")) << ended.err;

    ProcessRun silent;
    silent.argv = {player.path, GameFile("game.dat")};
    silent.env = {{"SDL_AUDIODRIVER", "no-such-audio"}};
    silent.quitWhenPlaying = true;
    Outcome played = Execute(silent);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(Occurrences(played.err, "audio cannot be opened"), 1u) << played.err;
    EXPECT_FALSE(Contains(played.err, "()")) << played.err;
  }
}

// Without a display that answers, neither player draws its screen as text
// art in the terminal: the media library's start counts as failed, with the
// display named; so too when X11 is named (SDL takes the name in any case).
TEST_F(PlayerProcess, NoDisplayIsARefusalNotTextArt) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const struct {
      const char* what;
      std::vector<std::pair<std::string, std::string>> env;
      std::vector<std::string> unset;
      std::string named;
    } cases[] = {
        {"no DISPLAY", {}, {"SDL_VIDEODRIVER", "DISPLAY"}, "no display (DISPLAY is not set)"},
        {"a stale DISPLAY",
         {{"DISPLAY", ":4093"}},
         {"SDL_VIDEODRIVER"},
         "the display :4093 does not answer"},
        {"x11, no DISPLAY",
         {{"SDL_VIDEODRIVER", "x11"}},
         {"DISPLAY"},
         "no display (DISPLAY is not set)"},
        {"X11, no DISPLAY",
         {{"SDL_VIDEODRIVER", "X11"}},
         {"DISPLAY"},
         "no display (DISPLAY is not set)"},
        {"X11, a stale DISPLAY",
         {{"SDL_VIDEODRIVER", "X11"}, {"DISPLAY", ":4093"}},
         {},
         "the display :4093 does not answer"},
    };
    for (const auto& c : cases) {
      ProcessRun run;
      run.argv = {player.path, GameFile("game.dat")};
      run.env = c.env;
      run.unset = c.unset;
      run.quitWhenPlaying = true;
      run.timeoutSeconds = 20;
      Outcome outcome = Execute(run);
      EXPECT_EQ(outcome.exitCode, 255) << c.what;
      // The display is the whole reason, whichever way SDL found none; an
      // error, on standard error.
      EXPECT_EQ(players::LineStartingWith(outcome.err, "Couldn't initialize SDL: "), "Couldn't initialize SDL: " + c.named)
          << c.what << "\n" << outcome.err.substr(0, 300);
      EXPECT_EQ(outcome.out, "") << c.what;
      // Nothing but the message: no terminal escape codes.
      EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << c.what << ": text art on the terminal";
    }
  }
}

// The game stream of a game whose last actor record is damaged: its name
// claims 65535 bytes, more than the file holds after it.
fixture::Bytes StreamWithDamagedActorRecord(fixture::GameSpec* spec) {
  *spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 10, 10, 8, 8, 0xF80000)});
  fixture::Bytes stream = fixture::WriteGameStream(*spec);
  fixture::ByteWriter record;
  fixture::WriteActorRecord(record, spec->actors.back(), fixture::GameStrings{spec->version, spec->resourceFileVersion});
  size_t start = stream.size() - record.Size();
  stream[start] = 0xFF;
  stream[start + 1] = 0xFF;
  return stream;
}

// A game whose data turns out damaged once it plays ends as a game that
// cannot be opened ends: the reason on the player's channel and exit 1; the
// desktop's message also shows in a dialog window when there is a display.
TEST_F(PlayerProcess, AGameDamagedInPlayEndsWithItsReason) {
  fixture::GameSpec spec;
  fixture::GameFileWriter damaged;
  damaged.Vault().AddRecord("notes", 7, damaged.Vault().TextDataBody("notes", 1, "hi"));
  damaged.GameStream(StreamWithDamagedActorRecord(&spec));
  std::string game = PathOf("damaged.dat");
  ASSERT_TRUE(damaged.WriteTo(game));
  const std::string reason = "The game data is damaged: it ends inside the actor record.";
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    ProcessRun run;
    run.argv = {player.path, game};
    run.env = {{"TVK_LOG", "warning"}};
    run.timeoutSeconds = 20;
    Outcome outcome = Execute(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Occurrences(MessageChannel(player, outcome), reason), 1u) << outcome.out << outcome.err;
    EXPECT_EQ(Occurrences(outcome.out + outcome.err, reason), 1u) << outcome.out << outcome.err;
  }

  // The dialog program gets the caption and the message.
  std::string shown = PathOf("dialog-shown");
  std::string dialog = PathOf("dialog.sh");
  ASSERT_NO_FATAL_FAILURE(
      WriteShellScript(dialog, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + shown + "'\n"));
  ProcessRun run;
  run.argv = {TVK_PLAYER_WINDOWS, game};
  run.env = {{"DISPLAY", ":4093"}, {"TVK_DIALOG_PROGRAM", dialog}};
  run.timeoutSeconds = 20;
  Outcome outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 1);
  fixture::Bytes arguments = fixture::LoadFile(shown);
  EXPECT_EQ(std::string(arguments.begin(), arguments.end()),
            "-center\n-title\nError\n-default\nokay\n" + reason + "\n");

  // A message wider than the window is given in lines that fit: the blanks
  // at the breaks became line breaks, and nothing else changed. (Each path
  // stays shorter than a line, so no word had to be split.)
  std::string absent = directory_ + "/" + std::string(20, 'a') + "/absent.dat";
  ASSERT_LT(absent.size() + 1, 72u);
  run.argv = {TVK_PLAYER_WINDOWS, absent};
  outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 1);
  const std::string missing =
      "No game to play: none of these files opens: " + absent + " (not found), ";
  size_t shownAt = outcome.err.find("[Error] ");
  ASSERT_NE(shownAt, std::string::npos) << outcome.err;
  std::string message =
      outcome.err.substr(shownAt + 8, outcome.err.find('\n', shownAt) - shownAt - 8);
  ASSERT_TRUE(Contains(message, missing)) << message;
  arguments = fixture::LoadFile(shown);
  std::string given(arguments.begin(), arguments.end());
  const std::string head = "-center\n-title\nError\n-default\nokay\n";
  ASSERT_EQ(given.rfind(head, 0), 0u) << given;
  std::string text = given.substr(head.size());
  ASSERT_FALSE(text.empty());
  text.pop_back();  // the stand-in's own line end
  size_t lines = 1;
  size_t lineStart = 0;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != '\n') continue;
    EXPECT_LE(at - lineStart, 72u) << text;
    if (at < text.size()) {
      text[at] = ' ';
      ++lines;
    }
    lineStart = at + 1;
  }
  EXPECT_GT(lines, 2u) << text;
  EXPECT_EQ(text, message);
}

// A game whose actor table files the record of "ball.0" (made every frame
// by the box's script) at the end of the game data, where no record can
// start, or one byte past it: each player refuses it as outside the data,
// once and by that name, makes no ball and plays until asked to quit.
// Before, at the end it read the record as one cut short and ended the
// game (exit 1) as damaged.
TEST_F(PlayerProcess, AnActorRecordFiledAtTheEndOfTheDataIsRefusedAndThePlayersPlayOn) {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, 0x00F800);
  fixture::GameSpec spec =
      e2e::BoxRunningEveryFrame("CreateActor(\"ball\", \"\", \"(none)\", \"(none)\", 200, 100, 1);", {ball});
  const uint32_t end = fixture::DataEndFromStream(spec);
  for (uint32_t offset : {end, end + 1}) {
    SCOPED_TRACE(offset == end ? "at the end" : "one byte past it");
    bool found = false;
    std::string game = PathOf("actor-at-the-end");
    ASSERT_TRUE(fixture::MinimalGameWithIndexOffsets(spec, {{"actor table", "ball.0", offset}}, &found)
                    .WriteTo(game));
    ASSERT_TRUE(found);
    for (const Player& player : kPlayers) {
      SCOPED_TRACE(player.name);
      ProcessRun run;
      run.argv = {player.path, game};
      run.quitWhenPlaying = true;
      run.quitDelayMs = 500;
      run.timeoutSeconds = 60;
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
      EXPECT_FALSE(Contains(outcome.out + outcome.err, "damaged")) << outcome.out << outcome.err;
      EXPECT_EQ(Occurrences(outcome.err, "is outside the game data"), 1u) << outcome.err;
      EXPECT_EQ(Occurrences(outcome.err, "ACTOR: the record of \"ball"), 1u) << outcome.err;
    }
  }
}

// Damage found once the game plays ends tvk-headless as it ends the players:
// the reason once (the players on their message channel, the tool on
// standard error), exit code 1, and the tool's summary says why it stopped
// before the frames asked for.
TEST_F(PlayerProcess, AGameDamagedInPlayEndsTheHeadlessToolAsItEndsThePlayers) {
  fixture::GameSpec unknownKind =
      fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 10, 10, 8, 8, 0xF80000),
                               fixture::SolidCanvasActor("ball", 40, 10, 8, 8, 0x00F800)});
  unknownKind.actors.back().kind = 7;
  fixture::GameSpec cutRecord;
  fixture::Bytes cutStream = StreamWithDamagedActorRecord(&cutRecord);
  const struct {
    const char* what;
    fixture::Bytes stream;
    std::string reason;
  } cases[] = {
      {"an actor record of kind 7", fixture::WriteGameStream(unknownKind),
       "The game data is damaged: an actor record has an unknown kind."},
      {"an actor record cut short", cutStream, "The game data is damaged: it ends inside the actor record."},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::GameFileWriter damaged = fixture::MinimalGame();
    damaged.GameStream(c.stream);
    std::string game = PathOf("damaged-" + std::to_string(number++) + ".dat");
    ASSERT_TRUE(damaged.WriteTo(game));
    for (const Player& player : kPlayers) {
      SCOPED_TRACE(player.name);
      ProcessRun run;
      run.argv = {player.path, game};
      run.env = {{"TVK_LOG", "warning"}};
      run.timeoutSeconds = 20;
      Outcome outcome = Execute(run);
      EXPECT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.exitCode, 1);
      EXPECT_EQ(Occurrences(MessageChannel(player, outcome), c.reason), 1u) << outcome.out << outcome.err;
      EXPECT_EQ(Occurrences(outcome.out + outcome.err, c.reason), 1u) << outcome.out << outcome.err;
    }
    ProcessRun run;
    run.argv = {TVK_HEADLESS, game, "-", "60"};
    run.env = {{"TVK_LOG", "warning"}};
    run.timeoutSeconds = 20;
    Outcome outcome = Execute(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Occurrences(outcome.err, "tvk-headless: " + c.reason + "\n"), 1u) << outcome.err;
    EXPECT_EQ(Occurrences(outcome.err, c.reason), 1u) << outcome.err;
    long framesRun = NumberAfter(outcome.err, "tvk-headless: ran ");
    EXPECT_GE(framesRun, 0) << outcome.err;
    EXPECT_LT(framesRun, 60) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "; damaged game data ended the game after frame " + std::to_string(framesRun) + "\n"))
        << outcome.err;
  }
}

// --help or -h alone gives the usage line on standard output and ends with
// 0, before the media library starts: no display is needed. A game file of
// that name is reached with a directory part.
TEST_F(PlayerProcess, HelpGivesTheUsageLine) {
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const std::string usage = std::string("usage: ") + player.path + " [DIRECTORY/GAME-FILE]\n";
    const struct {
      const char* what;
      std::vector<std::pair<std::string, std::string>> env;
      std::vector<std::string> unset;
    } displays[] = {
        {"no display", {}, {"SDL_VIDEODRIVER", "DISPLAY"}},
        {"a stale display", {{"DISPLAY", ":4093"}}, {"SDL_VIDEODRIVER"}},
        {"the dummy video driver", {}, {}},
    };
    for (const auto& display : displays) {
      for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(std::string(display.what) + " " + option);
        ProcessRun run;
        run.argv = {player.path, option};
        run.env = display.env;
        run.unset = display.unset;
        run.timeoutSeconds = 20;
        Outcome outcome = Execute(run);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.out, usage);
        EXPECT_FALSE(Contains(outcome.err, "Couldn't initialize SDL")) << outcome.err;
        EXPECT_FALSE(Contains(outcome.err, "holds no game data")) << outcome.err;
        EXPECT_EQ(MenuWasAsked(outcome), player.handheld) << outcome.err;
      }
    }
    // With another argument it is no request for help.
    ProcessRun twice;
    twice.argv = {player.path, "--help", "-h"};
    Outcome both = Execute(twice);
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_TRUE(Contains(MessageChannel(player, both), "holds no game data"))
        << both.out << both.err;

    std::string game = GameFile("--help");
    ProcessRun run;
    run.argv = {player.path, "./--help"};
    run.cwd = directory_;
    run.quitWhenPlaying = true;
    Outcome outcome = Execute(run);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "GAME: playing ./--help")) << outcome.err;
    EXPECT_FALSE(Contains(outcome.out, "usage:")) << outcome.out;
  }
}

// The index of the handheld button that is the key code, -1 when none.
int ButtonBitOf(int keyCode) {
  for (int bit = 0; bit < kButtonBitCount; ++bit) {
    if (ButtonKeyCode(bit) == keyCode) return bit;
  }
  return -1;
}

// Esc stops a script that never ends when the game lets Esc quit: the
// handheld's Start button, which the game maps to Esc, is pressed while the
// box's creation script loops; the player ends with 0.
TEST_F(PlayerProcess, EscStopsAnEndlessScript) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, 0x00FC00)});
  spec.properties.keyMap = {{uint16_t(kKeyStart), uint16_t(SDLK_ESCAPE)}};
  spec.properties.escQuits = 1;
  spec.scripts.push_back({"endless", "int turns = 0; while (1) turns++;", {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("endless").Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter writer;
  writer.Vault().AddRecord("notes", 7, writer.Vault().TextDataBody("notes", 1, "hi"));
  writer.Game(spec);
  std::string game = PathOf("endless.dat");
  ASSERT_TRUE(writer.WriteTo(game));

  int start = ButtonBitOf(kKeyStart);
  ASSERT_GE(start, 0);
  std::string buttons = PathOf("buttons");
  // One word per poll: the main loop reads a few before the first frame,
  // the rest go by while the script loops; then Start is held.
  std::vector<uint32_t> held(20, 0);
  held.push_back(uint32_t(1) << start);
  fixture::Bytes words = fixture::ButtonWordFile(held);
  FILE* file = std::fopen(buttons.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(words.data(), 1, words.size(), file);
  std::fclose(file);

  ProcessRun run;
  run.argv = {TVK_PLAYER_HANDHELD, game};
  run.env = {{"TVK_BUTTON_DEVICE", buttons}};
  run.timeoutSeconds = 20;
  Outcome outcome = Execute(run);
  EXPECT_FALSE(outcome.timedOut) << outcome.err;
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(Contains(outcome.err, "GAME: playing " + game)) << outcome.err;
  EXPECT_TRUE(Contains(outcome.err, "Script stopped: quit requested")) << outcome.err;
}

// A game whose box runs the script when it is created, declaring the game
// variable x.
fixture::GameFileWriter CreateScriptGame(const std::string& script) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(script, "made");
  fixture::VariableSpec x;
  x.name = "x";
  spec.variables.push_back(x);
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// SIGTERM and SIGINT end both players and tvk-headless while a script loops
// without end after asking 127 times for a game to be loaded. The requests
// wait in the queue as one event (the queue is not full), and the quit is
// taken before it: no load starts, and each program ends as a quit ends it
// (the players with 0, the tool with 128 + the signal), the script stopped.
// (A quit with the queue full is shown in tests/game, QuitWithAFullQueue.)
// The quit is bounded as in tests/players/QuitBounds.h.
TEST_F(PlayerProcess, ASignalEndsAnEndlessScriptThatAskedForLoadsAndIsTakenFirst) {
  std::string asking = PathOf("asking.dat");
  // Each script says it has reached its endless loop by writing this file:
  // a signal before then would find no script to stop.
  const std::string looping = "fclose(fopen(\"looping\", \"w\")); while (1) x = x + 1;";
  ASSERT_TRUE(CreateScriptGame("int i; for (i = 0; i < 127; i++) LoadGame(\"zz\"); " + looping).WriteTo(asking));
  const struct {
    const char* name;
    std::vector<std::string> argv;  // the game file follows
    bool headless;
  } programs[] = {{"player-handheld", {TVK_PLAYER_HANDHELD}, false},
                  {"player-windows", {TVK_PLAYER_WINDOWS}, false},
                  {"tvk-headless", {TVK_HEADLESS}, true}};
  auto runOf = [&](const std::vector<std::string>& program, const std::string& game, bool headless, int signal) {
    ProcessRun run;
    run.argv = program;
    run.argv.push_back(game);
    if (headless) run.argv.insert(run.argv.end(), {"-", "1000"});
    run.cwd = directory_;
    run.quitWhenPlaying = true;
    run.quitSignal = signal;
    run.playingFile = PathOf("looping");
    run.timeoutSeconds = 30;
    return run;
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.name);
    for (int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
      Outcome outcome = Execute(runOf(program.argv, asking, program.headless, signal));
      EXPECT_FALSE(outcome.timedOut) << outcome.err;
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exitCode, program.headless ? 128 + signal : 0) << outcome.err;
      EXPECT_TRUE(Contains(outcome.err, "Script stopped: quit requested")) << outcome.err;
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
    }
  }
}

// tvk-headless says what it did not do: the frame at which the game ended
// or stopped running frames, input never delivered and captures not
// written; a requested capture that was not written is a failure (3).
TEST_F(PlayerProcess, TheHeadlessToolSaysWhatItDidNotDo) {
  std::string game = GameFile("game.dat");
  const struct {
    const char* what;
    std::string input;
    std::string frames;
    std::vector<std::string> captures;
    int exitCode;
    std::vector<std::string> said;
  } cases[] = {
      {"all frames run", "-", "5", {"2", "5"}, 0, {"ran 5 of 5 frames\n"}},
      // The game lets Esc quit: it ends at frame 3, before frame 5.
      {"Esc ends the game", "3 key down 27\n", "5", {"2", "5"}, 3,
       {"ran 3 of 5 frames; the game ended at frame 3; captures not written: 5\n"}},
      // A suspended game runs no frames, so the regain is never delivered
      // (focus loss in the first second of play would be ignored).
      {"focus lost", "60 focus lost\n70 focus gained\n", "100", {"50", "80"}, 3,
       {"frames stopped after frame 60 (the game is suspended); 1 input event(s) not delivered; "
        "captures not written: 80\n"}},
  };
  for (const auto& c : cases) {
    std::string input = c.input;
    if (input != "-") {
      input = PathOf("input.txt");
      WriteText(input, c.input);
    }
    ProcessRun run;
    run.argv = {TVK_HEADLESS, game, input, c.frames};
    run.argv.insert(run.argv.end(), c.captures.begin(), c.captures.end());
    run.argv.insert(run.argv.end(), {"--out", directory_});
    for (const std::string& frame : c.captures) PathOf("frame-" + frame + ".bmp");
    Outcome outcome = Execute(run);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    for (const std::string& part : c.said) EXPECT_TRUE(Contains(outcome.err, part)) << c.what << "\n" << outcome.err;
  }
}

// tvk-headless checks its whole command line before it plays: --help is the
// usage on standard output; a limit passed or a capture of frame 0 (the
// screen before the first frame, which no run shows) is refused with its
// reason and the usage; a missing --out folder is made, and one that cannot
// be, or a file named as the folder (captures asked or not), is refused
// before the run.
TEST_F(PlayerProcess, TheHeadlessToolChecksItsArgumentsBeforeItPlays) {
  std::string game = GameFile("game.dat");
  std::string notAFolder = GameFile("plain-file");
  const std::string usage =
      "usage: tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string said;  // on standard error, before the usage line
  } cases[] = {
      {"--help", {"--help"}, 0, usage, ""},
      {"-h", {"-h"}, 0, usage, ""},
      {"too many frames", {game, "-", "10000001"}, 2, "",
       "tvk-headless: FRAMES must be a whole number from 0 to 10000000, not 10000001\n" + usage},
      {"a capture of frame 0", {game, "-", "5", "0", "--out", directory_}, 2, "",
       "tvk-headless: a capture frame must be a whole number from 1 to 10000000, not 0\n" + usage},
      {"a capture past the limit", {game, "-", "5", "10000001"}, 2, "",
       "tvk-headless: a capture frame must be a whole number from 1 to 10000000, not 10000001\n" + usage},
      {"--out names a file", {game, "-", "3", "2", "--out", notAFolder + "/shots"}, 2, "",
       "tvk-headless: --out " + notAFolder + "/shots: " + notAFolder + " is not a folder\n" + usage},
      // Without a capture nothing is written there, and it is refused all the same.
      {"--out is a file, no capture", {game, "-", "10", "--out", notAFolder}, 2, "",
       "tvk-headless: --out " + notAFolder + ": " + notAFolder + " is not a folder\n" + usage},
      {"--out is below a file, no capture", {game, "-", "10", "--out", notAFolder + "/shots"}, 2, "",
       "tvk-headless: --out " + notAFolder + "/shots: " + notAFolder + " is not a folder\n" + usage},
  };
  for (const auto& c : cases) {
    ProcessRun run;
    run.argv = {TVK_HEADLESS};
    run.argv.insert(run.argv.end(), c.arguments.begin(), c.arguments.end());
    run.timeoutSeconds = 20;
    Outcome outcome = Execute(run);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.what;
    EXPECT_EQ(outcome.err, c.said) << c.what;
  }

  // A missing folder, two levels deep, is made and the capture written.
  std::string shots = directory_ + "/shots";
  ProcessRun run;
  run.argv = {TVK_HEADLESS, game, "-", "3", "2", "--out", shots + "/run"};
  Outcome outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  fixture::Bytes bmp = fixture::LoadFile(shots + "/run/frame-2.bmp");
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM");
  std::remove((shots + "/run/frame-2.bmp").c_str());
  rmdir((shots + "/run").c_str());
  rmdir(shots.c_str());
}

// tvk-headless reads its input script whole before it plays: a path that
// names no file it can read (a folder, a file it may not read, one whose
// reading fails) is refused with the reason and exit code 2, never taken as
// an empty script; a named pipe is read once its writer comes, to its end.
// A game that cannot be opened is said, as every word of the tool, on
// standard error.
TEST_F(PlayerProcess, TheHeadlessToolRefusesAnInputScriptItCannotRead) {
  std::string game = GameFile("game.dat");
  std::string folder = PathOf("script.d");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string locked = PathOf("locked.txt");
  WriteText(locked, "1 quit\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  std::string pipe = PathOf("script.fifo");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string path;
    int exitCode;
    std::string said;      // on standard error
    std::string pipeText;  // written into the pipe once the tool opens it
  } cases[] = {
      {"a folder", folder, 2,
       "tvk-headless: cannot read " + folder + ": " + std::strerror(EISDIR) + "\n", ""},
      {"no read permission", locked, 2,
       "tvk-headless: cannot read " + locked + ": " + std::strerror(EACCES) + "\n", ""},
      // Its own memory at address 0, which no process maps: the open works
      // and the reading fails, also for root.
      {"a file whose reading fails", "/proc/self/mem", 2,
       std::string("tvk-headless: cannot read /proc/self/mem: ") + std::strerror(EIO) + "\n", ""},
      {"a named pipe", pipe, 0, "tvk-headless: ran 3 of 5 frames; the game ended at frame 3\n",
       "3 key down 27\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.path == locked && geteuid() == 0) {
      std::printf("row \"%s\" skipped: root reads a file whatever its permissions\n", c.what);
      continue;
    }
    std::thread writer;
    if (!c.pipeText.empty()) {
      writer = std::thread([&pipe, &c] {
        int fd = open(pipe.c_str(), O_WRONLY);  // waits for a reader
        if (fd < 0) return;
        (void)!write(fd, c.pipeText.data(), c.pipeText.size());
        close(fd);
      });
    }
    ProcessRun run;
    run.argv = {TVK_HEADLESS, game, c.path, "5"};
    run.timeoutSeconds = 30;
    Outcome outcome = Execute(run);
    if (writer.joinable()) {
      // A tool that never opened the pipe leaves the writer waiting for a
      // reader: this one releases it.
      int release = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      writer.join();
      if (release >= 0) close(release);
    }
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    EXPECT_EQ(Occurrences(outcome.err, c.said), 1u) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }

  std::string absent = directory_ + "/absent.dat";
  ProcessRun run;
  run.argv = {TVK_HEADLESS, absent, "-", "5"};
  run.env = {{"TVK_LOG", "warning"}};  // the level at which it is said once
  run.timeoutSeconds = 30;
  Outcome outcome = Execute(run);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  std::string said = players::LineStartingWith(outcome.err, "tvk-headless: ");
  EXPECT_TRUE(Contains(said, absent + " (not found)")) << outcome.err;
  EXPECT_EQ(Occurrences(outcome.err, "absent.dat (not found)"), 1u) << outcome.err;
}

// SIGINT, SIGTERM or SIGHUP during a long run ends it as interrupted, not as a game
// that ended: the summary names the signal and the frame, and the exit code
// is 128 + the signal. A terminal on standard error sees the frame reached
// while the run goes on; a pipe sees only the summary. The signal goes once
// the tool says it plays: with a terminal, once its progress line shows that
// frames run; with a pipe, which shows nothing while frames run, a while
// after the game started to play.
TEST_F(PlayerProcess, AnInterruptedHeadlessRunSaysSo) {
  std::string game = GameFile("game.dat");
  const struct {
    const char* what;
    bool terminal;
    int quitSignal;
    int exitCode;
    const char* signalName;
  } cases[] = {
      {"SIGINT, a pipe", false, SIGINT, 130, "SIGINT"},
      {"SIGTERM, a pipe", false, SIGTERM, 143, "SIGTERM"},
      {"SIGHUP, a pipe", false, SIGHUP, 129, "SIGHUP"},
      {"SIGINT, a terminal", true, SIGINT, 130, "SIGINT"},
  };
  for (const auto& c : cases) {
    ProcessRun run;
    run.argv = {TVK_HEADLESS, game, "-", "10000000", "9999999", "--out", directory_};
    run.errorOnTerminal = c.terminal;
    run.quitWhenPlaying = true;
    run.quitSignal = c.quitSignal;
    if (c.terminal) {
      run.playingSign = " frames a second";
    } else {
      run.quitDelayMs = 2500;
    }
    run.timeoutSeconds = 60;
    Outcome outcome = Execute(run);
    EXPECT_FALSE(outcome.timedOut) << c.what;
    EXPECT_EQ(outcome.signal, 0) << c.what;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    long ran = NumberAfter(outcome.err, "tvk-headless: ran ");
    EXPECT_GT(ran, 0) << c.what << "\n" << outcome.err;
    EXPECT_EQ(NumberAfter(outcome.err, std::string("interrupted (") + c.signalName + ") at frame "), ran)
        << c.what << "\n" << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "captures not written: 9999999")) << c.what;
    EXPECT_FALSE(Contains(outcome.err, "the game ended")) << c.what;
    EXPECT_EQ(Contains(outcome.err, " frames a second"), c.terminal) << c.what << "\n" << outcome.err;
  }
}

// scripts/play.sh plays headless when DISPLAY names a display that does not
// answer, instead of starting the player on it. The player here is a
// stand-in that records the display it was started on.
TEST_F(PlayerProcess, PlayScriptPlaysHeadlessOnAStaleDisplay) {
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  std::string build = directory_ + "/build";
  ASSERT_EQ(mkdir(build.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((build + "/players").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((build + "/demo").c_str(), 0700), 0);
  std::string recorded = build + "/started-on";
  std::string player = build + "/players/player-windows";
  ASSERT_NO_FATAL_FAILURE(WriteShellScript(
      player, "#!/bin/sh\nprintf '%s' \"$DISPLAY\" > '" + recorded + "'\nexec sleep 30\n"));
  WriteText(build + "/demo/demo.dat", "");
  ProcessRun run;
  run.argv = {"/bin/bash", TVK_PLAY_SCRIPT, build, "1"};
  run.env = {{"DISPLAY", ":4093"}};
  run.timeoutSeconds = 40;
  Outcome outcome = Execute(run);
  fixture::Bytes started = fixture::LoadFile(recorded);
  std::string display(started.begin(), started.end());
  EXPECT_FALSE(display.empty()) << "the player was not started";
  EXPECT_NE(display, ":4093");
  // Before the seconds of silent play, the user is told what happens and for
  // how long (the script's second argument).
  EXPECT_TRUE(Contains(outcome.out,
                       "The display :4093 does not answer: playing the demo headless for 1 seconds"))
      << outcome.out;
  (void)!system(("rm -rf '" + build + "'").c_str());
}


#ifdef TVK_BENCH_BLITTERS
// Ctrl-C ends a benchmark (SDL's event layer would turn it into a quit event
// nobody reads, and the blitter benchmarks run for hours). It is sent once
// the benchmarks run, after SDL started: before main the signal's default
// action ends any program.
TEST_F(PlayerProcess, CtrlCEndsABenchmark) {
  ProcessRun run;
  run.argv = {TVK_BENCH_BLITTERS};
  run.quitWhenPlaying = true;
  run.quitSignal = SIGINT;
  run.playingSign = "Run on (";  // the benchmark library's heading
  run.timeoutSeconds = 60;
  Outcome outcome = Execute(run);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.signal, SIGINT);
}
#endif

}  // namespace
