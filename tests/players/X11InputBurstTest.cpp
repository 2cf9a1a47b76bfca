// Input sent in one burst to an X11 player (more than its event queue
// takes at once) leaves the game with the keyboard and the pointer as they
// are: every Key Up the game gets follows its Key Down, the key is up in
// GetKeyState once released, the pointer is where it was moved last, and
// the next press is seen. Skips without Xvfb.
//
// The game reports what it sees itself: its Key Down and Key Up actions of
// space append "D" and "U" to a log, its box's Mouse Button Down and Up of
// the left button "C" and "c", its Key Down of 'b' (sent after each burst,
// to tell where it ends) appends "B" and the frame number, and every
// frame rewrites a status line: frame, GetKeyState()[32], xmouse, ymouse.
// The expected values follow from what is sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/PrivateDisplayTest.h"

namespace {

using players::Eventually;
using players::FileText;

struct GameStatus {
  bool read = false;
  int frame = -1, spaceHeld = -1, x = -1, y = -1;
};

GameStatus ReadStatusOnce(const std::string& path) {
  GameStatus status;
  std::istringstream line(FileText(path));
  status.read = bool(line >> status.frame >> status.spaceHeld >> status.x >> status.y);
  return status;
}

// The game rewrites the line on every frame: a read can find it empty.
GameStatus ReadStatus(const std::string& path) {
  GameStatus status = ReadStatusOnce(path);
  for (int i = 0; i < 100 && !status.read; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    status = ReadStatusOnce(path);
  }
  return status;
}

fixture::Bytes ScriptOn(int32_t event, int32_t key, const std::string& script) {
  return fixture::ActionRecordBuilder(kActionScriptEditor, event).Key(key, true).ScriptName(script).Data();
}
fixture::Bytes ScriptOnLeftButton(int32_t event, const std::string& script) {
  return fixture::ActionRecordBuilder(kActionScriptEditor, event).MouseButton(1).ScriptName(script).Data();
}

fixture::GameFileWriter ReportingGame(const std::string& log, const std::string& status) {
  fixture::GameSpec spec = e2e::BoxRunningEveryFrame(
      "FILE *f = fopen(\"" + status + "\", \"w\"); fprintf(f, \"%d %d %d %d\\n\", frame, GetKeyState()[32], "
      "xmouse, ymouse); fclose(f);");
  auto append = [&](const std::string& text) {
    return "FILE *f = fopen(\"" + log + "\", \"a\"); fprintf(f, " + text + "); fclose(f);";
  };
  spec.scripts.push_back({"spaceDown", append("\"D\""), {}});
  spec.scripts.push_back({"spaceUp", append("\"U\""), {}});
  spec.scripts.push_back({"buttonDown", append("\"C\""), {}});
  spec.scripts.push_back({"buttonUp", append("\"c\""), {}});
  spec.scripts.push_back({"marker", append("\"B%d\", frame"), {}});
  fixture::ActionTable& table = spec.actions.back();
  table.records.push_back(ScriptOn(kEventKeyDown, ' ', "spaceDown"));
  table.records.push_back(ScriptOn(kEventKeyUp, ' ', "spaceUp"));
  table.records.push_back(ScriptOnLeftButton(kEventMouseButtonDown, "buttonDown"));
  table.records.push_back(ScriptOnLeftButton(kEventMouseButtonUp, "buttonUp"));
  table.records.push_back(ScriptOn(kEventKeyDown, 'b', "marker"));
  fixture::GameFileWriter writer;
  writer.Game(spec);
  return writer;
}

// The downs and ups of one key or button in the log, in order.
std::string EventsOf(const std::string& log, char down, char up) {
  std::string events;
  for (char c : log) {
    if (c == down || c == up) events += c;
  }
  return events;
}
std::string SpaceEvents(const std::string& log) { return EventsOf(log, 'D', 'U'); }
std::string ButtonEvents(const std::string& log) { return EventsOf(log, 'C', 'c'); }

// Downs and ups in turn, from a down: none without the other.
std::string Alternating(size_t length, char down, char up) {
  std::string alternating;
  for (size_t i = 0; i < length; ++i) alternating += i % 2 ? up : down;
  return alternating;
}

size_t MarkerCount(const std::string& log) { return players::CountOccurrences(log, "B"); }

// The frame of the last marker.
int LastMarkerFrame(const std::string& log) {
  size_t at = log.rfind('B');
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 1);
}

class XTestSender {
 public:
  explicit XTestSender(int display) : x_(XOpenDisplay((":" + std::to_string(display)).c_str())) {}
  ~XTestSender() {
    if (x_) XCloseDisplay(x_);
  }
  XTestSender(const XTestSender&) = delete;
  XTestSender& operator=(const XTestSender&) = delete;

  bool Open() const { return x_ != nullptr; }
  void Key(const char* name, bool press) {
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, XStringToKeysym(name)), press ? True : False, 0);
  }
  void Tap(const char* name) {
    Key(name, true);
    Key(name, false);
  }
  void Move(int x, int y) { XTestFakeMotionEvent(x_, -1, x, y, 0); }
  void Click() {
    XTestFakeButtonEvent(x_, 1, True, 0);
    XTestFakeButtonEvent(x_, 1, False, 0);
  }
  // Everything since the last flush goes to the server at once.
  void Flush() { XFlush(x_); }
  void Sync() { XSync(x_, False); }

 private:
  Display* x_;
};

class X11InputBurst : public players::PrivateDisplayTest {
 protected:
  // The game's own size: a full screen covers it, and the pointer's place
  // on the screen is its place in the game.
  X11InputBurst() : PrivateDisplayTest("320x240x24", "x11-burst") {}

  void SetUp() override {
    PrivateDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    game_ = PathOf("game.dat");
    log_ = PathOf("log");
    status_ = PathOf("status");
    done_ = PathOf("done");
  }

  // Runs each player on the reporting game, with the pointer in its
  // window, and plays on it; the player is told to quit after.
  void ForEachPlayer(const std::function<void(XTestSender&)>& play) {
    const struct {
      const char* name;
      const char* path;
    } players[] = {{"player-handheld", TVK_PLAYER_HANDHELD}, {"player-windows", TVK_PLAYER_WINDOWS}};
    for (const auto& player : players) {
      SCOPED_TRACE(player.name);
      std::remove(log_.c_str());
      std::remove(status_.c_str());
      ASSERT_TRUE(ReportingGame(log_, status_).WriteTo(game_));
      players::ChildRun run;
      run.argv = {player.path, game_};
      run.env = env_;
      run.cwd = directory_;
      run.timeoutSeconds = 600;
      run.quitFile = done_;
      players::ChildOutcome outcome;
      std::thread child([&] { outcome = players::RunChild(run); });
      XTestSender sender(display_);
      bool playing = sender.Open() && Eventually([&] { return ReadStatus(status_).read; });
      EXPECT_TRUE(playing) << "no frame";
      if (playing) {
        sender.Move(160, 120);
        sender.Sync();
        play(sender);
      }
      std::ofstream(done_) << "done";
      child.join();
      EXPECT_FALSE(outcome.timedOut) << outcome.err;
    }
  }

  // Waits for the marker sent after a burst and a few frames more, by
  // which the burst's events have all reached the game.
  bool BurstHandled(XTestSender& sender, size_t markersBefore) {
    sender.Tap("b");
    sender.Flush();
    bool marked = Eventually([&] { return MarkerCount(FileText(log_)) > markersBefore; });
    int frame = LastMarkerFrame(FileText(log_));
    return marked && Eventually([&] { return ReadStatus(status_).frame > frame + 3; });
  }

  // Taps space one at a time, each press and release waited for.
  void ExpectPacedTapsSeen(XTestSender& sender, int taps) {
    for (int i = 0; i < taps; ++i) {
      SCOPED_TRACE("paced tap " + std::to_string(i + 1));
      std::string before = SpaceEvents(FileText(log_));
      sender.Key("space", true);
      sender.Sync();
      ASSERT_TRUE(Eventually([&] { return SpaceEvents(FileText(log_)) == before + "D"; }))
          << "the press was not seen: " << SpaceEvents(FileText(log_)).substr(before.size());
      sender.Key("space", false);
      sender.Sync();
      ASSERT_TRUE(Eventually([&] { return SpaceEvents(FileText(log_)) == before + "DU"; }))
          << "the release was not seen: " << SpaceEvents(FileText(log_)).substr(before.size());
    }
  }

  std::string game_, log_, status_, done_;
};

// Pairs of taps (space, then 'a', so that no release of space comes right
// before a press of it: SDL takes that for the key's repeat) in one flush:
// 31 pairs are 124 events, past the game's queue of 127 with its places
// kept for Esc. Before, the game got a Key Up of space without its Key Down
// at 31 pairs, and past that space stayed held in GetKeyState and the next
// press was lost. Once more with space pressed after the pairs and held.
TEST_F(X11InputBurst, EveryKeyUpFollowsItsKeyDownAndTheKeyEndsAsItIs) {
  const struct {
    int pairs;
    bool heldAfter;
  } bursts[] = {{31, false}, {40, false}, {60, false}, {40, true}};
  ForEachPlayer([&](XTestSender& sender) {
    for (const auto& burst : bursts) {
      SCOPED_TRACE(std::to_string(burst.pairs) + " pairs" + (burst.heldAfter ? ", space held after" : ""));
      std::string log = FileText(log_);
      std::string before = SpaceEvents(log);
      for (int i = 0; i < burst.pairs; ++i) {
        sender.Tap("space");
        sender.Tap("a");
      }
      if (burst.heldAfter) sender.Key("space", true);
      ASSERT_TRUE(BurstHandled(sender, MarkerCount(log))) << "the burst's end never reached the game";
      std::string seen = SpaceEvents(FileText(log_)).substr(before.size());
      EXPECT_EQ(Alternating(seen.size(), 'D', 'U'), seen);
      size_t downs = players::CountOccurrences(seen, "D");
      EXPECT_GE(downs, 1u) << "no press of the burst seen";
      EXPECT_LE(downs, size_t(burst.pairs) + (burst.heldAfter ? 1 : 0));
      EXPECT_EQ(burst.heldAfter ? 'D' : 'U', seen.empty() ? '-' : seen.back());
      EXPECT_EQ(burst.heldAfter ? 1 : 0, ReadStatus(status_).spaceHeld) << "GetKeyState()[32]";
      if (burst.heldAfter) {
        std::string held = SpaceEvents(FileText(log_));
        sender.Key("space", false);
        sender.Sync();
        ASSERT_TRUE(Eventually([&] { return SpaceEvents(FileText(log_)) == held + "U"; }));
      }
      ExpectPacedTapsSeen(sender, 5);
    }
  });
}

// Left clicks on the game's box and taps of 'a' in turn, in one flush.
// Before, 31 pairs gave the box 30 Mouse Button Down and 31 Mouse Button Up.
TEST_F(X11InputBurst, EveryButtonUpFollowsItsButtonDown) {
  ForEachPlayer([&](XTestSender& sender) {
    sender.Move(20, 30);  // on the box
    sender.Sync();
    for (int pairs : {31, 60}) {
      SCOPED_TRACE(std::to_string(pairs) + " pairs");
      std::string log = FileText(log_);
      std::string before = ButtonEvents(log);
      for (int i = 0; i < pairs; ++i) {
        sender.Click();
        sender.Tap("a");
      }
      ASSERT_TRUE(BurstHandled(sender, MarkerCount(log))) << "the burst's end never reached the game";
      std::string seen = ButtonEvents(FileText(log_)).substr(before.size());
      EXPECT_EQ(Alternating(seen.size(), 'C', 'c'), seen);
      size_t downs = players::CountOccurrences(seen, "C");
      EXPECT_GE(downs, 1u) << "no click of the burst seen";
      EXPECT_LE(downs, size_t(pairs));
      EXPECT_EQ('c', seen.empty() ? '-' : seen.back());
      std::string paced = ButtonEvents(FileText(log_));
      sender.Click();
      sender.Sync();
      EXPECT_TRUE(Eventually([&] { return ButtonEvents(FileText(log_)) == paced + "Cc"; }))
          << "a paced click: " << ButtonEvents(FileText(log_)).substr(paced.size());
    }
  });
}

// Motions in one flush, over twice as many as the game's queue takes at
// once. Before, the game's pointer stayed at the 65th motion's place.
TEST_F(X11InputBurst, ThePointerEndsWhereItWasMovedLast) {
  constexpr int kLastX = 123, kLastY = 77;
  ForEachPlayer([&](XTestSender& sender) {
    for (int motions : {100, 3000}) {
      SCOPED_TRACE(std::to_string(motions) + " motions");
      size_t markers = MarkerCount(FileText(log_));
      for (int i = 1; i < motions; ++i) sender.Move(20 + i * 37 % 280, 20 + i * 53 % 200);
      sender.Move(kLastX, kLastY);
      ASSERT_TRUE(BurstHandled(sender, markers)) << "the burst's end never reached the game";
      GameStatus status = ReadStatus(status_);
      EXPECT_EQ(kLastX, status.x);
      EXPECT_EQ(kLastY, status.y);
      // Somewhere else for the next burst.
      sender.Move(200, 200);
      sender.Sync();
      ASSERT_TRUE(Eventually([&] {
        GameStatus moved = ReadStatus(status_);
        return moved.x == 200 && moved.y == 200;
      }));
    }
    ExpectPacedTapsSeen(sender, 1);
  });
}

}  // namespace
