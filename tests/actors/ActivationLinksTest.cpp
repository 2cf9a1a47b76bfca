// The editing side of the activation-events canvas: adding and removing
// links, the set of linked names, showing and hiding, where a link is drawn
// and the search for chains of links (against a brute-force oracle).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActivationEventsCanvas.h"
#include "actors/SlowCanvas.h"
#include "actors/stAction.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

using Route = std::vector<std::string>;

class ActivationLinksTest : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    ActivationEventsCanvas::ClearLines();
  }
  void TearDown() override {
    ActivationEventsCanvas::ClearLines();
    if (!ActivationEventsCanvas::LinesShown()) ActivationEventsCanvas::ToggleShow();
    ActorTestFixture::TearDown();
  }
  static bool Add(const char* sender, const char* receiver, stAction* action = nullptr) {
    return ActivationEventsCanvas::AddLine(tvkString(sender), tvkString(receiver), action);
  }
  static bool Remove(const char* sender, const char* receiver) {
    return ActivationEventsCanvas::RemoveLine(tvkString(sender), tvkString(receiver));
  }
  static bool Shows(const char* name) { return ActivationEventsCanvas::ShowsActor(tvkString(name)); }
  static bool Path(const std::string& from, const std::string& to, Route* route) {
    std::vector<tvkString> found;
    bool ok = ActivationEventsCanvas::FindPath(tvkString(from.c_str()), tvkString(to.c_str()), &found);
    route->clear();
    for (tvkString& name : found) route->push_back(name.GetCharBuf());
    return ok;
  }
  // A rectangle actor of w x h with its top-left corner at screen (x, y)
  // (the Axis puts the world origin at the screen centre, 160, 120).
  Actor* Placed(const char* name, int x, int y, int w, int h) {
    Actor* actor = Make(name, kActorFilledRect);
    actor->GetSlowCanvas()->Resize(w, h);
    actor->SetPosition(x - 160, y - 120, false);
    actor->GetImage()->CalcCompositeFromRoot(0);
    return actor;
  }
};

TEST_F(ActivationLinksTest, LinksAddTheirNamesAndRemovingKeepsNamesStillLinked) {
  stAction first, second;
  EXPECT_TRUE(Add("switch.0", "lamp", &first));
  // The same two names again: one link, whatever the record.
  EXPECT_FALSE(Add("switch.0", "lamp", &second));
  EXPECT_TRUE(Add("switch.0", "door", &second));
  EXPECT_FALSE(Add("", "door"));
  EXPECT_FALSE(Add("switch.0", ""));
  EXPECT_EQ(ActivationEventsCanvas::LineCount(), 2);
  for (const char* name : {"switch.0", "lamp", "door"}) EXPECT_TRUE(Shows(name)) << name;
  EXPECT_FALSE(Shows("switch"));
  EXPECT_FALSE(Shows("lamp.0"));

  EXPECT_TRUE(Remove("switch.0", "lamp"));
  EXPECT_FALSE(Remove("switch.0", "lamp"));
  EXPECT_FALSE(Remove("lamp", "switch.0"));  // links have a direction
  EXPECT_EQ(ActivationEventsCanvas::LineCount(), 1);
  EXPECT_FALSE(Shows("lamp"));
  EXPECT_TRUE(Shows("switch.0"));  // still the sender of the door's link
  EXPECT_TRUE(Shows("door"));

  ActivationEventsCanvas::ClearLines();
  EXPECT_EQ(ActivationEventsCanvas::LineCount(), 0);
  EXPECT_FALSE(Shows("door"));
}

TEST_F(ActivationLinksTest, HiddenLinksShowNoActorUntilShownAgain) {
  ASSERT_TRUE(Add("switch.0", "lamp"));
  EXPECT_TRUE(ActivationEventsCanvas::LinesShown());
  ActivationEventsCanvas::ToggleShow();
  EXPECT_FALSE(ActivationEventsCanvas::LinesShown());
  EXPECT_FALSE(ActivationEventsCanvas::Instance()->GetImage()->IsVisibleWithParents(0, false));
  EXPECT_FALSE(Shows("lamp"));
  ActivationEventsCanvas::ToggleShow();
  EXPECT_TRUE(ActivationEventsCanvas::LinesShown());
  EXPECT_TRUE(Shows("lamp"));
}

// Centres worked by hand: bounds (x, y) to (x + w - 1, y + h - 1), halves
// of the sums rounded down. (Rectangle actors are at least 15 x 15.)
TEST_F(ActivationLinksTest, ALinkRunsBetweenTheCentresOfItsActors) {
  Actor* sender = Placed("switch", 60, 70, 20, 16);   // (60,70)-(79,85)
  Actor* first = Placed("lamp", 180, 150, 40, 20);    // (180,150)-(219,169)
  Actor* second = Placed("lamp", 10, 200, 15, 31);    // (10,200)-(24,230)
  ASSERT_EQ(CloneNameOf(sender), "switch.0");
  ASSERT_EQ(CloneNameOf(first), "lamp.0");
  ASSERT_EQ(CloneNameOf(second), "lamp.1");
  const struct {
    const char* sender;
    const char* receiver;
    bool found;
    int fromX, fromY, toX, toY;
  } cases[] = {
      {"switch.0", "lamp", true, 69, 77, 199, 159},    // a name: its first actor
      {"switch.0", "lamp.1", true, 69, 77, 17, 215},   // a clone name: that clone
      {"switch", "lamp.0", true, 69, 77, 199, 159},
      {"switch.0", "lamp.7", false, 0, 0, 0, 0},
      {"ghost", "lamp", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + " -> " + c.receiver);
    ActivationEventsCanvas::LineEnds ends = {-1, -1, -1, -1};
    ASSERT_EQ(ActivationEventsCanvas::FindLineEnds(tvkString(c.sender), tvkString(c.receiver), &ends), c.found);
    if (!c.found) continue;
    EXPECT_EQ(ends.fromX, c.fromX);
    EXPECT_EQ(ends.fromY, c.fromY);
    EXPECT_EQ(ends.toX, c.toX);
    EXPECT_EQ(ends.toY, c.toY);
  }
}

TEST_F(ActivationLinksTest, ChainsOfLinksFollowReceiversIntoTheirClones) {
  ASSERT_TRUE(Add("switch.0", "door"));
  ASSERT_TRUE(Add("door.2", "lamp"));
  ASSERT_TRUE(Add("lamp.0", "alarm.1"));
  ASSERT_TRUE(Add("door.x", "siren"));  // not a clone of "door"
  const struct {
    const char* from;
    const char* to;
    bool found;
    Route route;
  } cases[] = {
      {"switch.0", "lamp", true, {"switch.0", "door", "lamp"}},
      {"switch.0", "alarm.1", true, {"switch.0", "door", "lamp", "alarm.1"}},
      // A link sent to "door" reaches "door.2", and the search stops there.
      {"switch.0", "door.2", true, {"switch.0", "door"}},
      {"switch", "door", true, {"switch", "door"}},
      {"switch.0", "siren", false, {}},
      {"lamp", "switch.0", false, {}},  // links have a direction
      {"lamp", "lamp", true, {"lamp"}},
      {"alarm.1", "alarm", false, {}},  // a clone does not reach its whole name
      {"", "", false, {}},
      {"switch.0", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    Route route;
    EXPECT_EQ(Path(c.from, c.to, &route), c.found);
    EXPECT_EQ(route, c.route);
  }
}

// Random small graphs of plain names: whether a chain exists and its length
// against shortest distances by Floyd-Warshall, and every route a real
// chain of links.
TEST_F(ActivationLinksTest, ChainSearchAgreesWithABruteForceOracle) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  const int n = int(names.size());
  const int kFar = 1000;
  std::mt19937 random(20261214);
  for (int graph = 0; graph < 150; ++graph) {
    ActivationEventsCanvas::ClearLines();
    std::set<std::pair<int, int>> links;
    std::vector<std::vector<int>> distance(n, std::vector<int>(n, kFar));
    for (int i = 0; i < n; ++i) distance[i][i] = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && random() % 100 < 22) {
          links.insert({i, j});
          distance[i][j] = 1;
          ASSERT_TRUE(Add(names[i].c_str(), names[j].c_str()));
        }
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (distance[i][k] + distance[k][j] < distance[i][j]) distance[i][j] = distance[i][k] + distance[k][j];
    std::map<std::string, int> index;
    for (int i = 0; i < n; ++i) index[names[i]] = i;
    for (int from = 0; from < n; ++from)
      for (int to = 0; to < n; ++to) {
        SCOPED_TRACE(testing::Message() << "graph " << graph << ": " << names[from] << " -> " << names[to]);
        Route route;
        bool found = Path(names[from], names[to], &route);
        ASSERT_EQ(found, distance[from][to] < kFar);
        if (!found) {
          EXPECT_TRUE(route.empty());
          continue;
        }
        ASSERT_EQ(int(route.size()) - 1, distance[from][to]);
        EXPECT_EQ(route.front(), names[from]);
        EXPECT_EQ(route.back(), names[to]);
        for (size_t step = 0; step + 1 < route.size(); ++step)
          EXPECT_TRUE(links.count({index[route[step]], index[route[step + 1]]})) << route[step] << " -> " << route[step + 1];
      }
  }
}

}  // namespace
