// Games whose path index names path records by other names than the
// records' own (the path table files a path under the record's name): every
// actor that names one record holds the one path it became, no path an actor
// holds is freed when another record of its name is read, and the actors
// move along the records' keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

constexpr int kFrames = 40;
// The region loads the movers in frame 2; each frame after that moves them
// one path frame on, so after frame f they stand at path frame f - 2.
constexpr int kLoadFrame = 2;

struct Mover {
  fixture::PathMoverSpec spec;
  int xRecord, yRecord;  // the record (index into the case's paths) the path names reach; -1: none
};

struct Case {
  const char* what;
  std::vector<fixture::PathSpec> paths;
  std::vector<Mover> movers;
};

fixture::PathMoverSpec MoverOf(const char* name, int x, int y, uint32_t colour, const char* xPath,
                               const char* yPath) {
  fixture::PathMoverSpec mover;
  mover.name = name;
  mover.x = x;
  mover.y = y;
  mover.colour = colour;
  mover.xPath = xPath;
  mover.yPath = yPath;
  return mover;
}

// The x and the y path each mover holds after every frame.
struct HeldPaths {
  std::vector<std::string> names;
  std::vector<std::vector<std::pair<const void*, const void*>>> byFrame;  // by frame - 1
};

void RecordHeldPaths(int, void* context) {
  HeldPaths* held = static_cast<HeldPaths*>(context);
  std::vector<std::pair<const void*, const void*>> frame;
  for (const std::string& name : held->names) {
    std::pair<const void*, const void*> paths(nullptr, nullptr);
    GlSListIterator<Actor*> it(ActorsByName().Find(name.c_str()));
    for (it.Begin(); !it.Done(); it.Next())
      if (it.Current()->IsRunning()) paths = {it.Current()->xPath, it.Current()->yPath};
    frame.push_back(paths);
  }
  held->byFrame.push_back(frame);
}

// Offset of a straight path at a path frame before its last key: the end
// key's values scaled by the share of its frames, truncated; 0 without keys.
std::pair<int, int> StraightPathAt(const fixture::PathSpec& path, int pathFrame) {
  if (path.keys.size() < 2) return {0, 0};
  const fixture::PathKeySpec& end = path.keys[1];
  return {int(end.x * pathFrame / end.frame), int(end.y * pathFrame / end.frame)};
}

const Case kCases[] = {
    {"the index names the record by another name",
     {fixture::StraightPath("path1", 120, 60, 60, {"p1"})},
     {{MoverOf("ball", 40, 60, e2e::kGreen, "p1", "p1"), 0, 0}}},
    {"two index names, one record",
     {fixture::StraightPath("path1", 120, 60, 60, {"p1", "p2"})},
     {{MoverOf("ball", 40, 60, e2e::kGreen, "p1", "p2"), 0, 0}}},
    {"the record's own name and another, two actors",
     {fixture::StraightPath("path1", 120, 60, 60, {"path1", "p1"})},
     {{MoverOf("ball", 40, 60, e2e::kGreen, "path1", "p1"), 0, 0},
      {MoverOf("other", 40, 150, e2e::kRed, "p1", "p1"), 0, 0}}},
    {"two records of one name",
     {fixture::StraightPath("path1", 120, 60, 60, {"a"}),
      fixture::StraightPath("path1", 60, 0, 60, {"b"})},
     {{MoverOf("ball", 40, 60, e2e::kGreen, "a", "a"), 0, 0},
      {MoverOf("other", 40, 150, e2e::kRed, "b", "b"), 1, 1}}},
    {"a record without keys whose stored last frame is 20",
     {[] {
       fixture::PathSpec bare;
       bare.name = "bare";
       bare.lastFrame = 20;
       bare.indexNames = {"still"};
       return bare;
     }()},
     {{MoverOf("ball", 200, 150, e2e::kBlue, "still", ""), 0, -1}}},
};

TEST(PathIndexNamesGame, EveryActorNamingARecordHoldsItsOnePathAndMovesAlongIt) {
  const std::vector<int> capture = {kLoadFrame, 12, 25, kFrames};
  int gameNumber = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<fixture::PathMoverSpec> movers;
    HeldPaths held;
    for (const Mover& mover : c.movers) {
      movers.push_back(mover.spec);
      held.names.push_back(mover.spec.name);
    }
    std::string game = e2e::WriteGame(fixture::PathMoversGame(c.paths, movers),
                                      "path-index-names-" + std::to_string(gameNumber++));
    harness::RunResult run = e2e::PlayGame(game, kFrames, capture, {}, RecordHeldPaths, &held);
    ASSERT_TRUE(run.opened) << run.output;
    ASSERT_EQ(run.framesRun, kFrames);
    ASSERT_EQ(held.byFrame.size(), size_t(kFrames));

    // Path names reaching one record give one path; two records, two paths.
    for (int frame = kLoadFrame; frame <= kFrames; ++frame) {
      const auto& paths = held.byFrame[size_t(frame - 1)];
      for (size_t i = 0; i < c.movers.size(); ++i) {
        EXPECT_EQ(paths[i].first != nullptr, c.movers[i].xRecord >= 0)
            << c.movers[i].spec.name << ", frame " << frame;
        EXPECT_EQ(paths[i].second != nullptr, c.movers[i].yRecord >= 0)
            << c.movers[i].spec.name << ", frame " << frame;
        for (size_t j = 0; j < c.movers.size(); ++j) {
          const Mover& a = c.movers[i];
          const Mover& b = c.movers[j];
          if (a.xRecord >= 0 && b.yRecord >= 0) {
            EXPECT_EQ(paths[i].first == paths[j].second, a.xRecord == b.yRecord)
                << a.spec.name << "'s x path and " << b.spec.name << "'s y path, frame " << frame;
          }
          if (a.xRecord >= 0 && b.xRecord >= 0) {
            EXPECT_EQ(paths[i].first == paths[j].first, a.xRecord == b.xRecord)
                << a.spec.name << "'s and " << b.spec.name << "'s x paths, frame " << frame;
          }
        }
      }
    }

    // Each mover stands where its record's keys put it.
    for (int frame : capture) {
      for (const Mover& mover : c.movers) {
        ASSERT_TRUE(mover.xRecord == mover.yRecord || mover.yRecord < 0);
        std::pair<int, int> offset(0, 0);
        if (mover.xRecord >= 0)
          offset = StraightPathAt(c.paths[size_t(mover.xRecord)], frame - kLoadFrame);
        int x = mover.spec.x + offset.first;
        int y = mover.spec.y + (mover.yRecord >= 0 ? offset.second : 0);
        e2e::Area at = AreaOf(run.screens[frame], mover.spec.colour);
        EXPECT_EQ(at.xmin, x) << mover.spec.name << ", frame " << frame;
        EXPECT_EQ(at.ymin, y) << mover.spec.name << ", frame " << frame;
        EXPECT_EQ(at.pixels, 10 * 10) << mover.spec.name << ", frame " << frame;
      }
    }
  }
}

}  // namespace
