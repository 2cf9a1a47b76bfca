// Games of many actors and deep parent chains, played headless: every actor
// of a chain stands where its record and its parents' records put it,
// whatever the chain's length and the order of its records, and only a
// chain that leads back to itself is reported and cut; leaving play under a
// chain that holds the view costs time in proportion to the actors and says
// nothing. Expected places come from the games' definitions (each record's
// offset from its parent).
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ManyActorsGame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr const char* kLoopMessage = "its parents lead back to itself";

// What a frame showed of the actors named.
struct Placement {
  bool found = false;
  bool running = false;
  std::string parent;  // "Axis" for the root
  int screenX = 0, screenY = 0;
};

struct Observation {
  std::vector<std::string> names;
  int frame = 0;  // the frame to look at
  std::vector<Placement> seen;
};

Placement PlacementOf(const std::string& name) {
  Placement placement;
  GameControl* game = TheGameControl();
  Actor* actor = game->FindActor(tvkString(name.c_str()), kLookAtRunning);
  if (!actor) return placement;
  placement.found = true;
  placement.running = actor->IsRunning();
  Actor* parent = actor->GetParent();
  if (parent == static_cast<Actor*>(game->axis))
    placement.parent = "Axis";
  else if (parent)
    placement.parent = tvkString(parent->GetName()).GetCharBuf();
  FixedPoint screen[2];
  actor->GetImage()->LocalToScreen(0, 0, screen, 0);
  placement.screenX = screen[0].ToInt();
  placement.screenY = screen[1].ToInt();
  return placement;
}

void Observe(int frame, void* context) {
  Observation* observation = static_cast<Observation*>(context);
  if (frame != observation->frame) return;
  for (const std::string& name : observation->names) observation->seen.push_back(PlacementOf(name));
}

harness::RunResult Play(const std::string& file, Observation* observation) {
  return e2e::PlayGame(file, observation->frame, {}, {}, Observe, observation);
}

TEST(ManyActorsGame, EveryActorOfALongParentChainStandsAtItsPlace) {
  constexpr int kChain = 1000;
  const struct {
    const char* what;
    fixture::RecordOrder order;
  } cases[] = {
      {"parents first", fixture::RecordOrder::kParentsFirst},
      {"children first", fixture::RecordOrder::kChildrenFirst},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Observation observation;
    observation.frame = 2;
    for (int i = 0; i < kChain; ++i) observation.names.push_back(fixture::ManyActorsName(i));
    tvkLogCapture log;
    harness::RunResult run =
        Play(e2e::WriteGame(fixture::ManyActorsSpec(kChain, fixture::ActorTree::kChain, c.order),
                            "chain"),
             &observation);
    ASSERT_TRUE(run.opened) << run.output;
    ASSERT_EQ(run.framesRun, 2);
    EXPECT_FALSE(log.Contains("ACTOR", kLoopMessage));
    ASSERT_EQ(observation.seen.size(), size_t(kChain));
    int misplaced = 0;
    for (int i = 0; i < kChain; ++i) {
      const Placement& seen = observation.seen[i];
      // Each record stands kManyActorsStep right of and below its parent, the
      // first one that far from the Axis, which the view shows at the
      // screen's origin.
      int expected = (i + 1) * fixture::kManyActorsStep;
      std::string parent = i == 0 ? "Axis" : fixture::ManyActorsName(i - 1);
      bool placed = seen.found && seen.running && seen.parent == parent && seen.screenX == expected &&
                    seen.screenY == expected;
      if (!placed && misplaced++ < 5) {
        ADD_FAILURE() << fixture::ManyActorsName(i) << ": found " << seen.found << " running " << seen.running
                      << " parent " << seen.parent << " at " << seen.screenX << "," << seen.screenY;
      }
    }
    EXPECT_EQ(misplaced, 0);
  }
}

// Two records each naming the other as parent, and a third hanging below
// them: whichever of the pair is read first reads the other as its parent,
// and that one finds its own parent still being read. It alone is reported
// and placed at the root; the rest keep their parents.
TEST(ManyActorsGame, AParentLoopIsReportedOnceAndCutAtOneOfItsActors) {
  fixture::GameSpec spec = fixture::ManyActorsSpec(0, fixture::ActorTree::kFlat);
  const char* records[][2] = {{"x", "y"}, {"y", "x"}, {"hanger", "x"}};
  for (const auto& record : records) {
    fixture::ActorRecordSpec actor;
    actor.name = record[0];
    actor.parent = record[1];
    actor.originX = 5;
    actor.originY = 7;
    spec.actors.push_back(actor);
  }
  Observation observation;
  observation.frame = 2;
  observation.names = {"x", "y", "hanger"};
  tvkLogCapture log;
  harness::RunResult run = Play(e2e::WriteGame(spec, "loop"), &observation);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(observation.seen.size(), 3u);
  const Placement& x = observation.seen[0];
  const Placement& y = observation.seen[1];
  const Placement& hanger = observation.seen[2];
  ASSERT_TRUE(x.found && y.found && hanger.found);
  bool xCut = x.parent == "Axis";
  const Placement& cut = xCut ? x : y;
  const Placement& kept = xCut ? y : x;
  EXPECT_EQ(cut.parent, "Axis");
  EXPECT_EQ(kept.parent, xCut ? "x" : "y");
  EXPECT_EQ(hanger.parent, "x");
  size_t reports = 0;
  for (const tvkLogEntry& entry : log.Entries())
    if (entry.text.find(kLoopMessage) != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(log.Contains("ACTOR", xCut ? "actor \"x\"" : "actor \"y\""));
  // Places follow the parents: 5, 7 from the cut one's parent, the Axis.
  EXPECT_EQ(cut.screenX, 5);
  EXPECT_EQ(cut.screenY, 7);
  EXPECT_EQ(kept.screenX, 10);
  EXPECT_EQ(kept.screenY, 14);
  EXPECT_EQ(hanger.screenX, x.screenX + 5);
  EXPECT_EQ(hanger.screenY, x.screenY + 7);
}

// Leaves play as every quit does, after the frame given: how long that took,
// what it logged, and how many of the actors named were there before and
// outlived it.
struct LeavingPlay {
  int frame = 0;
  std::vector<std::string> names;
  double seconds = -1;
  std::vector<tvkLogEntry> logged;
  int found = 0;
  int outlived = 0;
};

// The processor time this thread has taken: other work on a busy machine
// stretches it far less than the time on the clock.
double ThreadSeconds() {
  timespec now = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void LeaveAfter(int frame, void* context) {
  LeavingPlay* leaving = static_cast<LeavingPlay*>(context);
  if (frame != leaving->frame) return;
  GameControl* game = TheGameControl();
  std::vector<Actor*> actors;
  for (const std::string& name : leaving->names)
    if (Actor* actor = game->FindActor(tvkString(name.c_str()), kLookAtRunning))
      actors.push_back(actor);
  leaving->found = int(actors.size());
  tvkLogCapture log;
  double start = ThreadSeconds();
  game->SetGameMode(false, true);
  leaving->seconds = ThreadSeconds() - start;
  leaving->logged = log.Entries();
  for (Actor* actor : actors)
    if (game->IsValidActor(actor)) ++leaving->outlived;
}

std::string Warnings(const std::vector<tvkLogEntry>& entries) {
  std::string text;
  for (const tvkLogEntry& entry : entries)
    if (entry.level <= TVK_LOG_WARNING) text += entry.tag + ": " + entry.text + "\n";
  return text;
}

// Leaving play deletes the running actors one by one, and a deletion during
// play moves the actor's loaded children under the view. Leaving play did so
// too: with the view at the deep end of a drifting chain every move walked
// the chain (and was refused with a warning wherever the view hung below the
// child), in time growing faster than the actors. Now leaving play takes
// time in proportion to the actors, says nothing and leaves none of them.
//
// Four times the actors measured against the same game of a quarter of
// them, in processor time, the medians of five runs each taken in turn, so
// that the bound means the same on an idle machine, a busy one and in the
// sanitizer tree: before, 4,000 actors took 26 to 39 times as long as 1,000
// (11 to 22 in the sanitizer tree, where the part in proportion weighs
// more); after, 3.4 to 5.3.
TEST(ManyActorsGame, LeavingPlayUnderAChainHoldingTheViewTakesTimeInProportion) {
  constexpr int kFewer = 1000;
  constexpr int kMore = 4 * kFewer;
  constexpr double kMostTimesAsLong = 8;
  constexpr int kRuns = 5;
  fixture::ManyActorsChain chain;
  chain.viewAtDeepEnd = true;
  chain.drifting = true;
  const int counts[] = {kFewer, kMore};
  std::string games[2];
  for (int which = 0; which < 2; ++which)
    games[which] =
        e2e::WriteGame(fixture::ManyActorsSpec(counts[which], fixture::ActorTree::kChain,
                                               fixture::RecordOrder::kParentsFirst, chain),
                       "view-chain-" + std::to_string(counts[which]));
  std::vector<double> seconds[2];
  for (int run = 0; run < kRuns; ++run) {
    for (int which = 0; which < 2; ++which) {
      int count = counts[which];
      SCOPED_TRACE(std::to_string(count) + " actors, run " + std::to_string(run + 1));
      LeavingPlay leaving;
      leaving.frame = 2;
      for (int i = 0; i < count; ++i) leaving.names.push_back(fixture::ManyActorsName(i));
      leaving.names.push_back("view");
      harness::RunResult played =
          e2e::PlayGame(games[which], leaving.frame, {}, {}, LeaveAfter, &leaving);
      ASSERT_TRUE(played.opened) << played.output;
      ASSERT_EQ(played.framesRun, leaving.frame);
      EXPECT_EQ(leaving.found, count + 1);
      EXPECT_EQ(leaving.outlived, 0);
      EXPECT_EQ(Warnings(leaving.logged), "");
      seconds[which].push_back(leaving.seconds);
    }
  }
  std::sort(seconds[0].begin(), seconds[0].end());
  std::sort(seconds[1].begin(), seconds[1].end());
  double fewer = seconds[0][kRuns / 2];
  double more = seconds[1][kRuns / 2];
  ASSERT_GT(fewer, 0);
  EXPECT_LT(more / fewer, kMostTimesAsLong)
      << kFewer << " actors left play in " << fewer << " s, " << kMore << " in " << more << " s";
}

// Both observations of a pair.
void ObserveEach(int frame, void* context) {
  Observation** pair = static_cast<Observation**>(context);
  Observe(frame, pair[0]);
  Observe(frame, pair[1]);
}

// A Destroy Actor in play moves the loaded children of the actor it
// destroys under the view; a child that holds the view cannot go under it
// and goes to the Axis instead, with a warning. "ship" destroys itself when
// created; "flag" and "score" hang below it, and the view below "score".
// Seen on the second frame (the region has loaded "flag", the destruction
// has not yet come) and on the third. Leaving play afterwards says nothing
// more.
TEST(ManyActorsGame, ADestroyedParentsLoadedChildrenGoUnderTheViewInPlay) {
  fixture::GameSpec spec = fixture::ManyActorsSpec(0, fixture::ActorTree::kFlat);
  spec.actors[0].parent = "score";
  const char* records[][2] = {{"ship", "Axis"}, {"score", "ship"}, {"flag", "ship"}};
  for (const auto& record : records) {
    fixture::ActorRecordSpec actor;
    actor.name = record[0];
    actor.parent = record[1];
    spec.actors.push_back(actor);
  }
  fixture::ActionTable table;
  table.name = "ship";
  table.records.push_back(fixture::ActionRecordBuilder(kActionDestroyActor, kEventCreateActor)
                              .TextAt(72, "Event Actor", 32)
                              .Data());
  spec.actions.push_back(table);
  Observation before;
  before.frame = 2;
  before.names = {"ship", "score", "flag"};
  Observation after = before;
  after.frame = 3;
  Observation* both[] = {&before, &after};
  tvkLogCapture log;
  harness::RunResult run = e2e::PlayGame(e2e::WriteGame(spec, "destroyed-parent"), after.frame, {},
                                         {}, ObserveEach, both);
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, after.frame);
  ASSERT_EQ(before.seen.size(), 3u);
  ASSERT_EQ(after.seen.size(), 3u);
  ASSERT_TRUE(before.seen[0].found) << "the ship is there before it destroys itself";
  EXPECT_EQ(before.seen[1].parent, "ship");
  EXPECT_EQ(before.seen[2].parent, "ship");
  EXPECT_FALSE(after.seen[0].found);
  EXPECT_EQ(after.seen[1].parent, "Axis");
  EXPECT_EQ(after.seen[2].parent, "view");
  EXPECT_EQ(Warnings(log.Entries()),
            "ACTOR: \"view.0\" cannot become the parent of \"score.0\": it descends from it\n");
}

}  // namespace
