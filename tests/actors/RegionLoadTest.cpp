// Load regions over a loaded standalone game: regions read from their list,
// loading and unloading as the view moves, shared actors, events, the
// default region.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "actors/ActionScriptHooks.h"
#include "actors/RegionLoad.h"
#include "actors/SlowCanvas.h"
#include "foundation/GameDataFailure.h"
#include "foundation/GameStreamReader.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::RegionSpec;

class RegionLoadTest : public GameStreamFixture {
 protected:
  void SetUp() override {
    GameStreamFixture::SetUp();
    fixture::GameSpec game = fixture::SmallGame(48);
    game.regions.clear();
    ASSERT_TRUE(Load(game)) << SdlError();
    controller->standalone = 1;
    controller->gameMode = 1;
    view = Make("view", kActorView);
    ASSERT_EQ(controller->viewActor, view);
    MoveView(0, 0);
  }

  void TearDown() override {
    controller->gameMode = 0;
    controller->standalone = 0;
    GameStreamFixture::TearDown();
  }

  void MoveView(int x, int y) { view->SetPosition(x, y, false); }

  // Replaces the regions by a region list read from its stored form.
  void Regions(const std::vector<RegionSpec>& regions) {
    fixture::ByteWriter out;
    fixture::WriteRegionList(out, regions, fixture::GameStrings{48, 0});
    regionBytes = out.Data();
    tvkRWops* list = tvkRWFromConstMem(regionBytes.data(), int(regionBytes.size()));
    GameStreamReader in(list);
    ASSERT_TRUE(RegionLoad::LoadAll(in)) << in.Failure();
    tvkRWclose(list);
  }

  RegionLoad* RegionAt(int x, int y) {
    GlMapIterator<RegionLoad*, char, GlPointerHash<RegionLoad*> > it(RegionLoad::Regions());
    for (it.Begin(); !it.Done(); it.Next()) {
      KrBounds b = it.Key()->WorldBounds();
      if (b.xmin == x && b.ymin == y) return it.Key();
    }
    return nullptr;
  }

  Actor* RunningActor(const char* name) {
    Actor** found = controller->registry.runningActors.Find(tvkString(name));
    return found && reinterpret_cast<uintptr_t>(*found) >= kFirstActorAddress ? *found : nullptr;
  }

  Actor* view = nullptr;
  fixture::Bytes regionBytes;
};

TEST_F(RegionLoadTest, RegionListIsReadIntoRegionActors) {
  Regions({{10, 20, 300, 200, 0, {"ball.0", "wall.0"}}, {-500, 40, 100, 100, 1, {"ball.1"}}});
  EXPECT_EQ(RegionLoad::RegionCount(), 2);
  RegionLoad* first = RegionAt(10, 20);
  RegionLoad* second = RegionAt(-500, 40);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetKind(), kActorRegionRect);
  EXPECT_EQ(first->GetName(), tvkString("tvkRegion"));
  EXPECT_EQ(first->GetSlowCanvas()->Width(), 300);
  EXPECT_TRUE(first->HasName(tvkString("wall.0")));
  EXPECT_FALSE(first->HasName(tvkString("ball.1")));
  EXPECT_EQ(RegionLoad::Current(), second);
  EXPECT_FALSE(first->GetImage()->IsSolidBox());
}

// The reason the player shows for a region list it refuses.
std::string RefusalOf(const fixture::Bytes& bytes, size_t size) {
  tvkRWops* list = tvkRWFromConstMem(bytes.data(), int(size));
  GameStreamReader in(list);
  bool loaded = RegionLoad::LoadAll(in);
  EXPECT_EQ(loaded, in.Ok());
  tvkRWclose(list);
  ClearGameOpenFailure();
  return in.Failure();
}

// A list of one region: LE32 count, then the region's 21 bytes of x, y,
// width and height (LE32 each), current flag and LE32 count of its actor
// names (bytes 21 to 24), then its two names.
TEST_F(RegionLoadTest, CutRegionListsAreRefused) {
  fixture::ByteWriter out;
  fixture::WriteRegionList(out, {{10, 20, 300, 200, 0, {"ball.0", "wall.0"}}}, fixture::GameStrings{48, 0});
  fixture::Bytes whole = out.Data();
  const std::string damaged = "The game data is damaged: ";
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    std::string expected = damaged + "it ends inside the region list.";
    // Fewer bytes than a region takes after the count; fewer than a byte a
    // name after the count of names.
    if (cut >= 4 && cut < 25)
      expected = damaged + "the region list claims 1 entries, more than the data left holds.";
    if (cut >= 25 && cut < 27)
      expected =
          damaged + "the region list's actor names claim 2 entries, more than the data left holds.";
    EXPECT_EQ(RefusalOf(whole, cut), expected) << cut;
  }
  EXPECT_EQ(RefusalOf(whole, whole.size()), "");
  fixture::Bytes huge = whole;
  huge[0] = huge[1] = huge[2] = 0xFF;
  EXPECT_EQ(RefusalOf(huge, huge.size()),
            "The game data is damaged: the region list claims 16777215 entries, more than the data "
            "left holds.");
  EXPECT_EQ(RegionLoad::RegionCount(), 0);
  fixture::Bytes manyNames = whole;
  manyNames[22] = 0x01;  // 2 + 256 names, each of a byte at least, in far fewer bytes
  EXPECT_EQ(RefusalOf(manyNames, manyNames.size()),
            "The game data is damaged: the region list's actor names claim 258 entries, more than "
            "the data left holds.");
}

// The list's count (bytes 0 to 3) and its region's count of names (bytes
// 21 to 24 after it) at 2^31 - 1, 2^31 and 2^32 - 1: each is refused by the
// count it is, as a whole number.
TEST_F(RegionLoadTest, CountsAtTheLimitsAreRefusedByTheirField) {
  fixture::ByteWriter out;
  fixture::WriteRegionList(out, {{10, 20, 300, 200, 0, {"ball.0", "wall.0"}}}, fixture::GameStrings{48, 0});
  const fixture::Bytes whole = out.Data();
  struct Case {
    size_t at;  // where the count lies
    uint32_t count;
    std::string expected;
  };
  std::vector<Case> cases;
  for (const char* count : {"2147483647", "2147483648", "4294967295"}) {
    const uint32_t value = uint32_t(std::stoul(count));
    cases.push_back({0, value, std::string("the region list claims ") + count + " entries"});
    cases.push_back({4 + 17, value, std::string("the region list's actor names claim ") + count + " entries"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    fixture::Bytes bytes = whole;
    for (int i = 0; i < 4; ++i) bytes[c.at + size_t(i)] = uint8_t(c.count >> (8 * i));
    EXPECT_EQ(RefusalOf(bytes, bytes.size()),
              "The game data is damaged: " + c.expected + ", more than the data left holds.");
    // A list refused by its own count makes no region (one refused inside
    // a region refuses the game, which the game's loader clears).
    if (c.at == 0) EXPECT_EQ(RegionLoad::RegionCount(), 0);
    RegionLoad::DetachAll();
    RegionLoad::DeleteAll();
  }
}

TEST_F(RegionLoadTest, RegionInViewMakesItsActorsAndFiresTheirEvents) {
  Regions({{0, 0, 400, 400, 0, {"ball.0", "wall.0"}}});
  RegionLoad::UpdateView();
  Actor* ball = RunningActor("ball.0");
  ASSERT_NE(ball, nullptr);
  EXPECT_NE(RunningActor("wall.0"), nullptr);
  EXPECT_EQ(RunningActor("ball.1"), nullptr);
  RegionLoad* region = RegionAt(0, 0);
  EXPECT_TRUE(region->IsRegionLoaded());
  EXPECT_TRUE(region->Holds(ball));
  EXPECT_EQ(ball->GetRegionCount(), 1);
  EXPECT_TRUE(ball->createEventFired);  // "ball" has an event table
  EXPECT_EQ(RegionLoadingFlag, 0);
}

TEST_F(RegionLoadTest, NoViewMoveNoWork) {
  Regions({{0, 0, 400, 400, 0, {"ball.0"}}});
  RegionLoad::UpdateView();
  RegionLoad* region = RegionAt(0, 0);
  region->Unload();
  RegionLoad::UpdateView();  // the view stayed: nothing is looked at
  EXPECT_FALSE(region->IsRegionLoaded());
  view->SetViewSize(100, 100, false);  // only the size changes
  RegionLoad::UpdateView();
  EXPECT_FALSE(region->IsRegionLoaded());
  MoveView(1, 0);
  RegionLoad::UpdateView();
  EXPECT_TRUE(region->IsRegionLoaded());
}

// Actors the view carries move with it before the regions' actors are made
// (their Create Actor events may look at them).
TEST_F(RegionLoadTest, TheViewsSubtreeIsPlacedBeforeRegionsLoad) {
  Actor* hud = Make("hud", kActorFilledRect, view);
  hud->SetPosition(10, 20, false);
  tree->Recompute();
  const KrBounds before = hud->GetImage()->Bounds(0);
  ASSERT_TRUE(before.IsValid());
  MoveView(50, 60);
  RegionLoad::UpdateView();
  const KrBounds after = hud->GetImage()->Bounds(0);
  EXPECT_EQ(after.xmin, before.xmin + 50);
  EXPECT_EQ(after.ymin, before.ymin + 60);
  EXPECT_FALSE(view->GetImage()->IsInvalid(0, true));
}

// What the Create Actor script of a region's actor saw of a watched actor.
struct CreateEventWitness {
  Actor* watched = nullptr;
  KrBounds seen;
  int runs = 0;
};
CreateEventWitness& Witness() {
  static CreateEventWitness witness;
  return witness;
}
bool NoteWatchedBounds(Script*, const char*, Actor*, Actor*) {
  Witness().seen = Witness().watched->GetImage()->Bounds(0);
  ++Witness().runs;
  return true;
}

// The view rides on a carrier: when only the carrier moves, the actors the
// view carries are already where the carrier put them when the Create Actor
// events of a region that came into view run.
TEST_F(RegionLoadTest, TheViewsSubtreeFollowsACarrierOfTheView) {
  Actor* carrier = Make("carrier");
  view->SetParent(carrier);
  ASSERT_EQ(view->GetParent(), carrier);
  Actor* hud = Make("hud", kActorFilledRect, view);
  hud->SetPosition(10, 20, false);
  tree->Recompute();
  const KrBounds before = hud->GetImage()->Bounds(0);
  ASSERT_TRUE(before.IsValid());

  // "wall" runs a script when it is created.
  fixture::ActionTable table;
  table.name = "wall";
  table.records = {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("look").Data()};
  fixture::ByteWriter out;
  fixture::WriteActionTable(out, table, 48);
  tvkRWops* tableStream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  (new Action)->Load(tableStream);
  tvkRWclose(tableStream);
  Witness() = CreateEventWitness();
  Witness().watched = hud;
  ActionScriptHooks hooks = {};
  hooks.runScript = NoteWatchedBounds;
  ScopedActionScriptHooks noting(hooks);

  // A region just right of the view, which a move of 50 brings into view.
  int right = view->GetSlowCanvas()->Width() - 1;
  Regions({{right + 11, 0, 100, 100, 0, {"wall.0"}}});
  RegionLoad::UpdateView();
  ASSERT_EQ(RegionLoad::LastViewPosition().xmin, 0);
  ASSERT_EQ(RunningActor("wall.0"), nullptr);
  carrier->SetPosition(carrier->Vars()->x + 50, carrier->Vars()->y + 60, false);
  ASSERT_FALSE(view->GetImage()->IsInvalid(0, false));  // only the carrier is marked
  RegionLoad::UpdateView();
  ASSERT_NE(RunningActor("wall.0"), nullptr);
  ASSERT_EQ(Witness().runs, 1);
  EXPECT_EQ(Witness().seen.xmin, before.xmin + 50);
  EXPECT_EQ(Witness().seen.ymin, before.ymin + 60);
  EXPECT_EQ(Witness().seen.xmax, before.xmax + 50);
  EXPECT_EQ(Witness().seen.ymax, before.ymax + 60);
  EXPECT_EQ(hud->GetImage()->Bounds(0).xmin, before.xmin + 50);
}

// The reset position is a position like any other: a view standing exactly
// there still loads its regions.
TEST_F(RegionLoadTest, ViewAtTheResetPositionStillLoads) {
  MoveView(-123, 456);
  Regions({{-200, 400, 400, 400, 0, {"ball.0"}}});
  EXPECT_EQ(RegionLoad::LastViewPosition().xmin, -123);
  EXPECT_EQ(RegionLoad::LastViewPosition().ymin, 456);
  RegionLoad::UpdateView();
  EXPECT_TRUE(RegionAt(-200, 400)->IsRegionLoaded());
  EXPECT_NE(RunningActor("ball.0"), nullptr);
}

TEST_F(RegionLoadTest, NoViewNoRegionStep) {
  Regions({{0, 0, 400, 400, 0, {"ball.0"}}});
  controller->viewActor = nullptr;
  RegionLoad::UpdateView();
  EXPECT_FALSE(RegionAt(0, 0)->IsRegionLoaded());
  controller->viewActor = view;
}

// Edges count: a region whose left edge is the view's right edge meets it;
// one pixel further it does not.
TEST_F(RegionLoadTest, RegionOnTheViewsEdgeMeetsIt) {
  int right = view->GetSlowCanvas()->Width() - 1;
  Regions({{right, 0, 50, 50, 0, {"ball.0"}}, {right + 1, 100, 50, 50, 0, {"wall.0"}}});
  RegionLoad::UpdateView();
  EXPECT_TRUE(RegionAt(right, 0)->IsRegionLoaded());
  EXPECT_FALSE(RegionAt(right + 1, 100)->IsRegionLoaded());
  EXPECT_NE(RunningActor("ball.0"), nullptr);
  EXPECT_EQ(RunningActor("wall.0"), nullptr);
}

// Two regions name the ball. Loading the second hands the ball over to it
// alone; the ball must still stay while either loaded region names it, in
// whichever order the regions came, and go once neither is loaded.
TEST_F(RegionLoadTest, SharedActorStaysWhileARegionNeedsItAndGoesAfterwards) {
  struct Walk {
    int first, both, last;  // view x: one region, both, that region again
  } walks[] = {{500, 50, 500}, {-200, 50, -200}};  // the view is 320 wide
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.first);
    Regions({{0, 0, 100, 100, 0, {"ball.0"}}, {300, 0, 400, 100, 0, {"ball.0"}}});
    MoveView(walk.first, 0);
    RegionLoad::UpdateView();
    Actor* ball = RunningActor("ball.0");
    ASSERT_NE(ball, nullptr);
    MoveView(walk.both, 0);
    RegionLoad::UpdateView();
    EXPECT_TRUE(RegionAt(0, 0)->IsRegionLoaded());
    EXPECT_TRUE(RegionAt(300, 0)->IsRegionLoaded());
    EXPECT_EQ(ball->GetRegionCount(), 1);
    MoveView(walk.last, 0);
    RegionLoad::UpdateView();
    EXPECT_FALSE(ball->IsDestroyRequested());
    controller->DeliverActorMessages();
    ASSERT_TRUE(controller->IsValidActor(ball));
    EXPECT_EQ(ball->GetRegionCount(), 1);
    MoveView(5000, 0);
    RegionLoad::UpdateView();
    EXPECT_TRUE(ball->IsDestroyRequested());
    controller->DeliverActorMessages();
    EXPECT_FALSE(controller->IsValidActor(ball));
  }
}

TEST_F(RegionLoadTest, ActorInViewSurvivesItsRegionUnloading) {
  Regions({{0, 0, 50, 50, 0, {"ball.0"}}});
  RegionLoad::UpdateView();
  Actor* ball = RunningActor("ball.0");
  ASSERT_NE(ball, nullptr);
  ball->SetInView(true);
  RegionAt(0, 0)->Unload();
  EXPECT_FALSE(ball->IsDestroyRequested());
  EXPECT_EQ(ball->GetRegionCount(), 0);
}

// Leaving and coming back: the actor the region gave up is destroyed, and
// its new copy runs its Create Actor event again. One that came back before
// its destruction was delivered stays.
TEST_F(RegionLoadTest, EventsFireAgainOnReEntry) {
  Regions({{0, 0, 100, 100, 0, {"ball.0"}}});
  RegionLoad::UpdateView();
  Actor* first = RunningActor("ball.0");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->createEventFired);
  MoveView(1000, 0);
  RegionLoad::UpdateView();
  EXPECT_TRUE(first->IsDestroyRequested());
  MoveView(0, 0);
  RegionLoad::UpdateView();  // back before the destruction was delivered
  EXPECT_FALSE(first->IsDestroyRequested());
  controller->DeliverActorMessages();
  EXPECT_TRUE(controller->IsValidActor(first));
  MoveView(1000, 0);
  RegionLoad::UpdateView();
  controller->DeliverActorMessages();
  EXPECT_FALSE(controller->IsValidActor(first));
  MoveView(0, 0);
  RegionLoad::UpdateView();
  Actor* second = RunningActor("ball.0");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->createEventFired);
  EXPECT_TRUE(RegionAt(0, 0)->Holds(second));
}

TEST_F(RegionLoadTest, DefaultRegionCoversTheWorldAndIsCurrent) {
  Regions({});
  RegionLoad::CreateDefault();
  RegionLoad* region = RegionLoad::Default();
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(RegionLoad::Current(), region);
  KrBounds world = region->WorldBounds();
  EXPECT_EQ(world.xmin, -256000);
  EXPECT_EQ(world.ymin, -256000);
  EXPECT_EQ(world.Width(), 512000);
  RegionLoad::AddToDefaultRegion(tvkString("ball.1"));
  EXPECT_TRUE(region->HasName(tvkString("ball.1")));
  // An actor made in play joins the current region.
  Actor* spark = Make("spark");
  EXPECT_TRUE(region->Holds(spark));
  EXPECT_EQ(spark->GetRegionCount(), 1);
  RegionLoad::DetachAll();
  EXPECT_EQ(RegionLoad::Default(), nullptr);
  EXPECT_EQ(RegionLoad::Current(), nullptr);
  EXPECT_EQ(spark->GetRegionCount(), 0);
  EXPECT_EQ(RegionLoad::RegionCount(), 0);
}

TEST_F(RegionLoadTest, RegionsNeverJoinRegions) {
  Regions({{0, 0, 100, 100, 1, {}}});
  RegionLoad* current = RegionLoad::Current();
  ASSERT_NE(current, nullptr);
  RegionLoad* another = new RegionLoad;
  EXPECT_EQ(another->GetRegionCount(), 0);
  EXPECT_FALSE(current->Holds(another));
  Actor* viewCopy = Make("view", kActorView);
  EXPECT_EQ(viewCopy->GetRegionCount(), 0);
}

}  // namespace

namespace {

// A record refused in play leaves no trace in the region it joined.
TEST_F(RegionLoadTest, RefusedRecordLeavesTheCurrentRegion) {
  Regions({{0, 0, 100, 100, 1, {}}});
  RegionLoad* current = RegionLoad::Current();
  ASSERT_NE(current, nullptr);
  fixture::ActorRecordSpec spec;
  spec.name = "ghost";
  fixture::ByteWriter out;
  fixture::WriteActorRecord(out, spec, fixture::GameStrings{48, 0});
  fixture::Bytes cut(out.Data().begin(), out.Data().end() - 3);
  tvkRWops* record = tvkRWFromConstMem(cut.data(), int(cut.size()));
  EXPECT_EQ(Actor::LoadActor(record, false, 48), nullptr);
  tvkRWclose(record);
  EXPECT_EQ(current->HeldCount(), 0);
  current->LoadActors();  // fires create events over the held actors
  EXPECT_EQ(current->HeldCount(), 0);
}

}  // namespace

namespace {

TEST_F(RegionLoadTest, DeletedRegionIsForgottenByItsActors) {
  Regions({{0, 0, 400, 400, 0, {"ball.0"}}});
  RegionLoad::UpdateView();
  Actor* ball = RunningActor("ball.0");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetRegionCount(), 1);
  RegionLoad::DeleteAll();
  EXPECT_EQ(ball->GetRegionCount(), 0);
}

}  // namespace

namespace {

// An actor its last region gives up goes to the first made loaded region
// that names it, by clone name or by name, whatever order the regions were
// loaded, unloaded and deleted in: checked against a walk over the regions
// in the order of their list, which is the order they were made in.
TEST_F(RegionLoadTest, GivenUpActorGoesToTheFirstMadeLoadedRegionNamingIt) {
  constexpr int kRegions = 8;
  const char* names[] = {"ball.0", "ball", "wall.0"};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<RegionSpec> specs;
    for (int i = 0; i < kRegions; ++i) specs.push_back({1000 * i, 5000, 100, 100, 0, {names[random() % 3]}});
    specs[random() % kRegions].names = {"ball.0"};
    Regions(specs);
    std::vector<RegionLoad*> made;
    for (int i = 0; i < kRegions; ++i) made.push_back(RegionAt(1000 * i, 5000));
    std::vector<int> loadOrder;
    for (int i = 0; i < kRegions; ++i) loadOrder.push_back(i);
    std::shuffle(loadOrder.begin(), loadOrder.end(), random);
    for (int i : loadOrder) {
      RegionLoad::SetCurrent(made[i]);
      made[i]->LoadActors();
    }
    Actor* ball = RunningActor("ball.0");
    ASSERT_NE(ball, nullptr);
    auto holder = [&]() -> RegionLoad* {
      for (RegionLoad* region : made)
        if (region && region->Holds(ball)) return region;
      return nullptr;
    };
    // Every loaded region naming the ball holds it; it is left to one of
    // them, as a region that comes into the view takes it from the region
    // current before (ReleaseSharedActors).
    std::vector<RegionLoad*> holders;
    for (RegionLoad* region : made)
      if (region->Holds(ball)) holders.push_back(region);
    ASSERT_FALSE(holders.empty());
    RegionLoad* keeper = holders[random() % holders.size()];
    for (RegionLoad* region : holders) {
      if (region == keeper) continue;
      ball->RemoveRegion(region);
      region->RemoveActor(ball);
    }
    ASSERT_EQ(ball->GetRegionCount(), 1);
    auto firstNaming = [&]() -> RegionLoad* {
      for (RegionLoad* region : made)
        if (region && region->IsRegionLoaded() && (region->HasName(tvkString("ball.0")) || region->HasName(tvkString("ball"))))
          return region;
      return nullptr;
    };
    for (RegionLoad* held = holder(); held; held = holder()) {
      // Now and then a loaded region other than the holder goes first.
      int other = int(random() % kRegions);
      if (random() % 3 == 0 && made[other] && made[other] != held && made[other]->IsRegionLoaded()) {
        delete made[other];
        made[other] = nullptr;
      }
      held->Unload();
      RegionLoad* expected = firstNaming();
      EXPECT_EQ(holder(), expected);
      EXPECT_EQ(ball->GetRegionCount(), expected ? 1 : 0);
    }
    RegionLoad::ClearCurrent();
    delete ball;
    controller->DeliverActorMessages();
  }
}

}  // namespace
